#pragma once

namespace pool {

// Everything a screen or the model asks a match ("may the player do this now", "does the match
// show this"), answered by the match's state. Values 7 and 19 name no action, so no state finds
// them valid. The numbers are fixed: the server's states and stored matches rely on them.
enum class MatchAction : int {
    ACCEPT_CHALLENGE = 0,
    ABANDON_MATCH = 1,
    PLACE_CUE_BALL_FOR_BREAK = 2,
    CHAT = 3,
    COMPLETE = 4,
    DISMISS = 5,
    FORFEIT = 6,
    SHOOT = 8,
    KEEP_LOCAL_STATE = 9,
    MOVE_CUE_BALL = 10,
    PLAY_TURN = 11,
    ALLOW_RULE_ACTIONS = 12,
    LIVE_PLAY_ONGOING = 13,
    PLAY_DEFEAT_SOUND = 14,
    PLAY_VICTORY_SOUND = 15,
    RIGHT_EDGE_SKILL_SHOT = 16,
    DECLINE_CHALLENGE = 17,
    REMATCH = 18,
    SHOW_AD_AFTER_MATCH = 20,
    ADD_TO_WHITELIST = 21,
    FORFEITED_ON_OWN_TURN = 22,
    OPPONENT_FORFEITED = 23,
    SHOW_POCKETED_BALLS = 24,
    REPLAY_LAST_MOVE = 25,
    WAIT_FOR_OPPONENT = 26,
    SHOW_RESULT = 27,
    SHOW_CELEBRATION = 28,
    ARCHIVE = 29,
    SHOW_AD_BEFORE_MATCH = 30,
    SHOW_BREAKING_HINT = 31,
    SHOW_STRIPE_BALL_HINT = 32,
    SHOW_SOLID_BALL_HINT = 33,
    SHOW_BLACK_BALL_HINT = 34,
    SHOW_BLACK_BALL_FOUL_STRIPE_HINT = 35,
    SHOW_BLACK_BALL_FOUL_SOLID_HINT = 36,
    SHOW_EDGE_FOUL_HINT = 37,
    SHOW_WRONG_BALL_FOUL_HINT = 38,
    SHOW_CUE_BALL_FOUL_HINT = 39,
    SHOW_BALL_IN_HAND_HINT = 40,
    SHOW_GROUP_OPEN_HINT = 41,
    FLIP_COIN = 42,
    SHOW_TURN_TIMER = 43,
    USE_MATCH_CLOCK = 44,
    TAP_TO_SKIP_MESSAGE = 45,
    END_MATCH_ON_CLOCK = 46,
    END_TURN_ON_TIMER = 47,
    SHOW_IN_MATCH_LIST = 48,
    KNOCKOUT_MATCH = 49,
    TIMED_COMPLETION_MATCH = 50,
    LIVE_MATCH = 51,
    CHOOSE_GUIDELINE_BOOST = 52,
    REFRESH_FROM_SERVER = 53,
    AWAIT_CHALLENGE_ANSWER = 54,
};

// The number of values, 0 to 54, the two unnamed ones included.
constexpr int MATCH_ACTION_COUNT = 55;

// Answered by the game rule (and only while the mode lets rule actions through).
bool isRuleAction(MatchAction action);
// Answered by the game mode.
bool isModeAction(MatchAction action);

}  // namespace pool
