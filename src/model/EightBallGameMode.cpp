/*
 * Answers two questions about a match: whether an action is allowed in its present mode, and which
 * mode follows that action. A stored id is turned into a shared mode object by getMode;
 * isValidAction is that object's permission table, and getNextMode consults the table before it
 * names a successor. The modes hold no data, so whatever varies (turn, winner, opponent, move
 * number) is read from the match on each call. Transitions run from offered to played to completed
 * or forfeited, and leave this family through RejectedMode, HiddenMode and AncientMode. The timed
 * modes add a score that is computed from the wall clock and printed by getTimerText.
 */
#include "model/EightBallGameMode.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "model/Match.h"
#include "model/MiniGameCompetition.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "model/AdDisplayStrategy.h"
#include "model/MatchStateFactory.h"

namespace pool {

namespace {

using A = MatchAction;

// The wall clock in milliseconds, in 32-bit arithmetic that wraps: only differences of such
// values mean anything.
int32_t nowMilliseconds() {
    // Read the clock once, so that the seconds and the microseconds belong to the same instant.
    const timeval now = getWallClock();
    // Both parts become unsigned before the arithmetic, because unsigned overflow wraps by
    // definition while signed overflow is undefined. For example, 5,000,000 seconds give
    // 5,000,000,000, which wraps to 705,032,704. The division drops fractions of a millisecond:
    // 999,999 microseconds count as 999.
    const uint32_t ms = static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec / 1000);
    return static_cast<int32_t>(ms);
}

// True when the action is one of the given.
bool isOneOf(MatchAction action, std::initializer_list<MatchAction> actions) {
    for (MatchAction candidate : actions)
        if (candidate == action)
            return true;
    return false;
}

}  // namespace

// The one shared object of each mode. getMode and getNextMode hand out the addresses of these
// objects, so callers never own or delete the result and may compare modes by pointer.
const InitiatedMode InitiatedMode::MODE{};
const NormalPlayMode NormalPlayMode::MODE{};
const CompletedMode CompletedMode::MODE{};
const ForfeitedMode ForfeitedMode::MODE{};
const KnockoutTournamentPlayMode KnockoutTournamentPlayMode::MODE{};
const KnockoutTournamentCompletedMode KnockoutTournamentCompletedMode::MODE{};
const LivePlayMode LivePlayMode::MODE{};
const LivePlayCompletedMode LivePlayCompletedMode::MODE{};
const LivePlayForfeitedMode LivePlayForfeitedMode::MODE{};
const LivePlayAncientMode LivePlayAncientMode::MODE{};
const TimedCompletionMode TimedCompletionMode::MODE{};
const TimedCompletionCompletedMode TimedCompletionCompletedMode::MODE{};
const ReboundMiniGameMode ReboundMiniGameMode::MODE{};
const PracticeTutorialMode PracticeTutorialMode::MODE{};

// The ids must agree with the getId overrides in the header, or a mode saved by its id would come
// back as a different one. Callers have to be ready for null on an id outside this family.
const GameMode* EightBallGameMode::getMode(int id) {
    switch (id) {
        case 1: return &InitiatedMode::MODE;
        case 2: return &NormalPlayMode::MODE;
        case 3: return &CompletedMode::MODE;
        case 4: return &ForfeitedMode::MODE;
        case 10: return &KnockoutTournamentPlayMode::MODE;
        case 11: return &KnockoutTournamentCompletedMode::MODE;
        case 20: return &LivePlayMode::MODE;
        case 21: return &LivePlayCompletedMode::MODE;
        case 22: return &LivePlayForfeitedMode::MODE;
        case 23: return &LivePlayAncientMode::MODE;
        case 50: return &TimedCompletionMode::MODE;
        case 51: return &TimedCompletionCompletedMode::MODE;
        case 80: return &ReboundMiniGameMode::MODE;
        case 9900: return &PracticeTutorialMode::MODE;
        default: return nullptr;
    }
}

const MatchStateFactory* EightBallGameMode::getMatchStateFactory() const {
    return EightBallMatchStateFactory::getInstance();
}

// Accepting and awaiting the answer are tied to opposite turn states, so exactly one of them is
// valid at a time. Abandoning and declining do not depend on the turn.
bool InitiatedMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::ABANDON_MATCH:
        case A::DECLINE_CHALLENGE:
        case A::SHOW_IN_MATCH_LIST: return true;
        case A::ACCEPT_CHALLENGE: return isOwnTurn(match);
        case A::AWAIT_CHALLENGE_ANSWER: return !isOwnTurn(match);
        default: return false;
    }
}

// Returns this both for a refused action and for a valid one that changes nothing, such as
// SHOW_IN_MATCH_LIST. An unchanged pointer therefore does not tell the caller that the action was
// refused; isValidAction does.
const GameMode* InitiatedMode::getNextMode(const Match* match, MatchAction action, bool) const {
    if (!isValidAction(match, action))
        return this;
    if (action == A::ACCEPT_CHALLENGE)
        return &NormalPlayMode::MODE;
    if (isOneOf(action, {A::ABANDON_MATCH, A::DECLINE_CHALLENGE}))
        return &RejectedMode::MODE;
    return this;
}

// Chat depends on the opponent not being a computer, and whitelisting on the opponent not being a
// favourite yet. Waiting is valid just while it is not the own turn.
bool NormalPlayMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::ABANDON_MATCH:
        case A::COMPLETE:
        case A::FORFEIT:
        case A::ALLOW_RULE_ACTIONS:
        case A::SHOW_POCKETED_BALLS:
        case A::TAP_TO_SKIP_MESSAGE:
        case A::SHOW_IN_MATCH_LIST: return true;
        case A::CHAT: return isNotComputer(match);
        case A::ADD_TO_WHITELIST: return isNotFavourite(match);
        case A::WAIT_FOR_OPPONENT: return !isOwnTurn(match);
        default: return false;
    }
}

// Leaving with a last move number of 0 gives RejectedMode; with 1 or more it gives ForfeitedMode.
// The cast to the base pointer is needed because the two branches of the conditional have
// different mode types and would otherwise share no common pointer type.
const GameMode* NormalPlayMode::getNextMode(const Match* match, MatchAction action, bool) const {
    if (!isValidAction(match, action))
        return this;
    // A match left before any shot was played counts as rejected, not forfeited.
    if (isOneOf(action, {A::ABANDON_MATCH, A::FORFEIT}))
        return match->getLastMoveNum() != 0 ? static_cast<const GameMode*>(&ForfeitedMode::MODE)
                                            : &RejectedMode::MODE;
    if (action == A::COMPLETE)
        return &CompletedMode::MODE;
    return this;
}

// The sounds and the celebration follow the result from the match: defeat needs a loss, victory
// and celebration need a win.
bool CompletedMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::ABANDON_MATCH:
        case A::DISMISS:
        case A::REMATCH:
        case A::SHOW_RESULT:
        case A::ARCHIVE:
        case A::SHOW_IN_MATCH_LIST: return true;
        case A::CHAT: return isNotComputer(match);
        case A::PLAY_DEFEAT_SOUND: return isLost(match);
        case A::PLAY_VICTORY_SOUND:
        case A::SHOW_CELEBRATION: return isWon(match);
        // The ad needs a known opponent that is a computer and a free game count of exactly 0, so
        // with one free game left it is not valid. The null test comes first because the lookup
        // may find no player. The braces keep the local variable inside this case, since a jump to
        // the default label may not cross its initialization.
        case A::SHOW_AD_AFTER_MATCH: {
            const Player* opponent = Player::getPlayer(match->getOpponentId());
            return opponent && opponent->isComputer() && AdDisplayStrategy::getRemainingFreeGameCount() == 0;
        }
        default: return false;
    }
}

// Dismissing and archiving are the two ways out. REMATCH and ABANDON_MATCH are valid here as well,
// but they leave the mode as it is.
const GameMode* CompletedMode::getNextMode(const Match* match, MatchAction action, bool) const {
    if (!isValidAction(match, action))
        return this;
    if (action == A::DISMISS)
        return &HiddenMode::MODE;
    if (action == A::ARCHIVE)
        return &AncientMode::MODE;
    return this;
}

// Unlike CompletedMode, this table has no DISMISS, REMATCH or SHOW_IN_MATCH_LIST, so archiving is
// the way out of a forfeited match.
bool ForfeitedMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::ABANDON_MATCH:
        case A::SHOW_RESULT:
        case A::ARCHIVE: return true;
        case A::PLAY_VICTORY_SOUND:
        case A::SHOW_CELEBRATION: return isWon(match);
        case A::FORFEITED_ON_OWN_TURN:
        case A::OPPONENT_FORFEITED: return isOwnTurn(match);
        default: return false;
    }
}

// The cheap action test runs first, so the permission table is consulted just for ARCHIVE.
const GameMode* ForfeitedMode::getNextMode(const Match* match, MatchAction action, bool) const {
    if (action == A::ARCHIVE && isValidAction(match, action))
        return &AncientMode::MODE;
    return this;
}

// ABANDON_MATCH is not valid here, so a player leaves a knockout match through FORFEIT. Ending the
// match on the clock or the turn on the timer requires the own turn, although the clock and timer
// displays do not.
bool KnockoutTournamentPlayMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::CHAT:
        case A::COMPLETE:
        case A::FORFEIT:
        case A::ALLOW_RULE_ACTIONS:
        case A::LIVE_PLAY_ONGOING:
        case A::SHOW_TURN_TIMER:
        case A::USE_MATCH_CLOCK:
        case A::KNOCKOUT_MATCH:
        case A::LIVE_MATCH: return true;
        case A::END_MATCH_ON_CLOCK:
        case A::END_TURN_ON_TIMER: return isOwnTurn(match);
        default: return false;
    }
}

// A forfeit goes straight to AncientMode, without a forfeited mode in between as in the turn-based
// and live families. Such a match therefore never passes through KnockoutTournamentCompletedMode,
// which is reached by COMPLETE.
const GameMode* KnockoutTournamentPlayMode::getNextMode(const Match* match, MatchAction action, bool) const {
    if (!isValidAction(match, action))
        return this;
    if (action == A::COMPLETE)
        return &KnockoutTournamentCompletedMode::MODE;
    if (action == A::FORFEIT)
        return &AncientMode::MODE;
    return this;
}

// The answer does not depend on the match. The class has no getNextMode of its own, so what
// follows ARCHIVE is decided by the inherited method.
bool KnockoutTournamentCompletedMode::isValidAction(const Match*, MatchAction action) const {
    return isOneOf(action, {A::CHAT, A::SHOW_RESULT, A::ARCHIVE, A::KNOCKOUT_MATCH});
}

// LIVE_MATCH stays valid through the four live modes, while LIVE_PLAY_ONGOING is valid in this one
// alone among them. Code that needs a running match must ask for the latter.
bool LivePlayMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::ABANDON_MATCH:
        case A::COMPLETE:
        case A::FORFEIT:
        case A::ALLOW_RULE_ACTIONS:
        case A::LIVE_PLAY_ONGOING:
        case A::SHOW_POCKETED_BALLS:
        case A::SHOW_TURN_TIMER:
        case A::LIVE_MATCH: return true;
        case A::ADD_TO_WHITELIST: return isNotFavourite(match);
        case A::END_TURN_ON_TIMER: return isOwnTurn(match);
        default: return false;
    }
}

// Leaving counts as a forfeit even before the first shot: unlike NormalPlayMode, the move number
// is not looked at.
const GameMode* LivePlayMode::getNextMode(const Match* match, MatchAction action, bool) const {
    if (!isValidAction(match, action))
        return this;
    if (isOneOf(action, {A::ABANDON_MATCH, A::FORFEIT}))
        return &LivePlayForfeitedMode::MODE;
    if (action == A::COMPLETE)
        return &LivePlayCompletedMode::MODE;
    return this;
}

// The ad carries no condition here, whereas CompletedMode ties it to a computer opponent and the
// free game count.
bool LivePlayCompletedMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::DISMISS:
        case A::SHOW_AD_AFTER_MATCH:
        case A::SHOW_RESULT:
        case A::ARCHIVE:
        case A::SHOW_IN_MATCH_LIST:
        case A::LIVE_MATCH: return true;
        case A::PLAY_DEFEAT_SOUND: return isLost(match);
        case A::PLAY_VICTORY_SOUND:
        case A::SHOW_CELEBRATION: return isWon(match);
        default: return false;
    }
}

// Archiving keeps the match in the live family, where LIVE_MATCH remains valid; dismissing hides
// it at once.
const GameMode* LivePlayCompletedMode::getNextMode(const Match* match, MatchAction action, bool) const {
    if (!isValidAction(match, action))
        return this;
    if (action == A::DISMISS)
        return &HiddenMode::MODE;
    if (action == A::ARCHIVE)
        return &LivePlayAncientMode::MODE;
    return this;
}

// DISMISS is missing from this table, so a forfeited live match has to be archived first.
bool LivePlayForfeitedMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::ABANDON_MATCH:
        case A::SHOW_AD_AFTER_MATCH:
        case A::SHOW_RESULT:
        case A::ARCHIVE:
        case A::LIVE_MATCH: return true;
        case A::PLAY_VICTORY_SOUND:
        case A::SHOW_CELEBRATION: return isWon(match);
        case A::FORFEITED_ON_OWN_TURN:
        case A::OPPONENT_FORFEITED: return isOwnTurn(match);
        default: return false;
    }
}

const GameMode* LivePlayForfeitedMode::getNextMode(const Match* match, MatchAction action, bool) const {
    // The plain ancient mode, not the live one.
    if (action == A::ARCHIVE && isValidAction(match, action))
        return &AncientMode::MODE;
    return this;
}

// ARCHIVE is no longer accepted, since this mode is what archiving a completed live match leads
// to. Chat becomes possible here, though not against a computer.
bool LivePlayAncientMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case A::DISMISS:
        case A::KEEP_LOCAL_STATE:
        case A::SHOW_RESULT:
        case A::SHOW_IN_MATCH_LIST:
        case A::LIVE_MATCH: return true;
        case A::CHAT: return isNotComputer(match);
        default: return false;
    }
}

const GameMode* LivePlayAncientMode::getNextMode(const Match* match, MatchAction action, bool) const {
    if (action == A::DISMISS && isValidAction(match, action))
        return &HiddenMode::MODE;
    return this;
}

bool TimedCompletionMode::isValidAction(const Match*, MatchAction action) const {
    return action == A::ALLOW_RULE_ACTIONS || action == A::TIMED_COMPLETION_MATCH;
}

// Takes a start stamp and returns the milliseconds since then. The unsigned subtraction stays
// right when the clock wraps in between: a start of -1000 and a present reading of 500 give 1500.
// Spans below 2^31 milliseconds, a little under 25 days, come out non-negative.
int TimedCompletionMode::getScore(int value) const {
    return static_cast<int32_t>(static_cast<uint32_t>(nowMilliseconds()) - static_cast<uint32_t>(value));
}

// Turns elapsed time back into a start stamp that getScore can count from. With the clock at
// 100,000, a value of 30,000 gives 70,000; when the clock reads 105,000, getScore(70,000) returns
// 35,000, so the time already used is kept.
int TimedCompletionMode::getScoreInput(int value) const {
    // A negative score (none yet) starts the clock from now.
    return value >= 0 ? getScore(value) : nowMilliseconds();
}

// Expects elapsed milliseconds, not a start stamp: the value is printed without going through
// getScore.
std::string TimedCompletionMode::getScoreText(int value) const {
    return getTimerText(value);
}

bool TimedCompletionCompletedMode::isValidAction(const Match*, MatchAction action) const {
    return action == A::SHOW_RESULT || action == A::TIMED_COMPLETION_MATCH;
}

std::string TimedCompletionCompletedMode::getScoreText(int value) const {
    return getTimerText(value);
}

bool ReboundMiniGameMode::isValidAction(const Match*, MatchAction action) const {
    return action == A::ALLOW_RULE_ACTIONS || action == A::RIGHT_EDGE_SKILL_SHOT;
}

bool PracticeTutorialMode::isValidAction(const Match*, MatchAction action) const {
    return action == A::ALLOW_RULE_ACTIONS;
}

// The sentinel is tested first, otherwise it would be printed as a time. The hour is dropped by
// the remainder: 3,725,042 is 62 minutes, 5 seconds and 42 milliseconds and becomes "2:05:042".
std::string getTimerText(int value) {
    if (value == MiniGameCompetition::NO_SCORE)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%i:%02i:%03i", value / 60000 % 60, value / 1000 % 60, value % 1000);
    return text;
}

}  // namespace pool
