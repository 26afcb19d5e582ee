/*
 * Sorts an action into the rule's or the mode's list, asks that side whether it is valid, and
 * looks up the state for the pair of successors the two sides return. States come from one
 * mutex-guarded map keyed by id, so two lookups of the same id give the same pointer. A state
 * holds just its two const pointers, so a match moves on by taking another shared object, not by
 * changing this one. The eight-ball state adds a second step, which applies COMPLETE right after
 * an action that made it valid.
 */
#include "model/MatchState.h"

#include <map>
#include <mutex>

#include "model/GameMode.h"
#include "model/GameRule.h"
#include "model/MatchStateFactory.h"

namespace pool {

namespace {

// Together with MODE_ACTIONS this decides who answers for an action. The two lists share no entry,
// and COMPLETE is in neither because isValidAction gives it a branch of its own. A new action left
// out of both is refused there, so getNextState leaves the state unchanged for it.
constexpr MatchAction RULE_ACTIONS[] = {
    MatchAction::PLACE_CUE_BALL_FOR_BREAK,
    MatchAction::SHOOT,
    MatchAction::MOVE_CUE_BALL,
    MatchAction::PLAY_TURN,
    MatchAction::REPLAY_LAST_MOVE,
    MatchAction::SHOW_BREAKING_HINT,
    MatchAction::SHOW_STRIPE_BALL_HINT,
    MatchAction::SHOW_SOLID_BALL_HINT,
    MatchAction::SHOW_BLACK_BALL_HINT,
    MatchAction::SHOW_BLACK_BALL_FOUL_STRIPE_HINT,
    MatchAction::SHOW_BLACK_BALL_FOUL_SOLID_HINT,
    MatchAction::SHOW_EDGE_FOUL_HINT,
    MatchAction::SHOW_WRONG_BALL_FOUL_HINT,
    MatchAction::SHOW_CUE_BALL_FOUL_HINT,
    MatchAction::SHOW_BALL_IN_HAND_HINT,
    MatchAction::SHOW_GROUP_OPEN_HINT,
    MatchAction::FLIP_COIN,
    MatchAction::CHOOSE_GUIDELINE_BOOST,
};

constexpr MatchAction MODE_ACTIONS[] = {
    MatchAction::ACCEPT_CHALLENGE,
    MatchAction::ABANDON_MATCH,
    MatchAction::CHAT,
    MatchAction::DISMISS,
    MatchAction::FORFEIT,
    MatchAction::KEEP_LOCAL_STATE,
    MatchAction::ALLOW_RULE_ACTIONS,
    MatchAction::LIVE_PLAY_ONGOING,
    MatchAction::PLAY_DEFEAT_SOUND,
    MatchAction::PLAY_VICTORY_SOUND,
    MatchAction::RIGHT_EDGE_SKILL_SHOT,
    MatchAction::DECLINE_CHALLENGE,
    MatchAction::REMATCH,
    MatchAction::SHOW_AD_AFTER_MATCH,
    MatchAction::ADD_TO_WHITELIST,
    MatchAction::FORFEITED_ON_OWN_TURN,
    MatchAction::OPPONENT_FORFEITED,
    MatchAction::SHOW_POCKETED_BALLS,
    MatchAction::WAIT_FOR_OPPONENT,
    MatchAction::SHOW_RESULT,
    MatchAction::SHOW_CELEBRATION,
    MatchAction::ARCHIVE,
    MatchAction::SHOW_AD_BEFORE_MATCH,
    MatchAction::SHOW_TURN_TIMER,
    MatchAction::USE_MATCH_CLOCK,
    MatchAction::TAP_TO_SKIP_MESSAGE,
    MatchAction::END_MATCH_ON_CLOCK,
    MatchAction::END_TURN_ON_TIMER,
    MatchAction::SHOW_IN_MATCH_LIST,
    MatchAction::KNOCKOUT_MATCH,
    MatchAction::TIMED_COMPLETION_MATCH,
    MatchAction::LIVE_MATCH,
    MatchAction::REFRESH_FROM_SERVER,
    MatchAction::AWAIT_CHALLENGE_ANSWER,
};

template <size_t N>
bool contains(const MatchAction (&actions)[N], MatchAction action) {
    for (MatchAction candidate : actions)
        if (candidate == action)
            return true;
    return false;
}

// The process-wide cache: one state per id, made on first use and never removed. The match-list
// merge asks for states on its worker while the GUI thread asks too.
std::mutex statesMutex;
// Call it with statesMutex held. The map is allocated once and not deleted, so no static
// destructor takes it away at exit while another thread still reads it.
std::map<int, const MatchState*>& matchStates() {
    static auto* states = new std::map<int, const MatchState*>();
    return *states;
}

}  // namespace

bool isRuleAction(MatchAction action) {
    return contains(RULE_ACTIONS, action);
}

bool isModeAction(MatchAction action) {
    return contains(MODE_ACTIONS, action);
}

bool MatchState::isValidAction(const Match* match, MatchAction action) const {
    if (isRuleAction(action))
        return mode_->isValidAction(match, MatchAction::ALLOW_RULE_ACTIONS) && rule_->isValidAction(match, action);
    if (isModeAction(action))
        return mode_->isValidAction(match, action);
    if (action == MatchAction::COMPLETE)
        return rule_->isValidAction(match, action);
    return false;
}

const MatchState* MatchState::getNextState(const Match* match, MatchAction action, bool flag) const {
    if (!isValidAction(match, action))
        return this;
    // The rule is asked first: both answer from the match as it stands.
    const GameRule* rule = rule_->getNextRule(match, action, flag);
    const GameMode* mode = mode_->getNextMode(match, action, flag);
    // Null when either side returned no successor; the eight-ball override tests for that before
    // it uses the result.
    return getStateByRuleAndMode(rule, mode);
}

int MatchState::getId() const {
    return getStateId(rule_->getId(), mode_->getId());
}

bool MatchState::hasHitCorrectBall(const Match* match, int ballNumber) const {
    return rule_->hasHitCorrectBall(match, ballNumber);
}

bool MatchState::belongsToGroup(int ballNumber, int group) const {
    return rule_->belongsToGroup(ballNumber, group);
}

bool MatchState::isOpen(const Match* match) const {
    return rule_->isOpen(match);
}

int MatchState::getScore(int value) const {
    return mode_->getScore(value);
}

int MatchState::getScoreInput(int value) const {
    return mode_->getScoreInput(value);
}

std::string MatchState::getScoreText(int value) const {
    return mode_->getScoreText(value);
}

int MatchState::getTotalBallCount() const {
    return rule_->getTotalBallCount();
}

const MatchState* EightBallMatchState::getNextState(const Match* match, MatchAction action, bool flag) const {
    if (!isValidAction(match, action))
        return this;
    // The qualified call runs the plain step without coming back into this override.
    const MatchState* next = MatchState::getNextState(match, action, flag);
    // COMPLETE is tested on the successor, since it is the new rule that may have finished.
    // Excluding COMPLETE itself limits this to one extra step: the inner call arrives with
    // COMPLETE and returns its plain successor.
    if (next && action != MatchAction::COMPLETE && next->isValidAction(match, MatchAction::COMPLETE))
        return next->getNextState(match, MatchAction::COMPLETE, flag);
    return next;
}

// Rule ids have to stay below 100 or they spill into the mode part: mode 5 with rule 3 gives 503,
// which getStateForInt splits back into 5 and 3. A negative mode drops the rule because adding it
// would break that split: -500 + 3 = -497 would read as mode -4.
int getStateId(int ruleId, int modeId) {
    if (modeId < 0)
        return modeId * 100;
    return modeId * 100 + ruleId;
}

const MatchState* getStateForInt(int stateId) {
    // Both divisions truncate toward zero: -500 is the invalid mode with the base rule.
    return getStateByRuleAndMode(GameRule::getRule(stateId % 100), GameMode::getMode(stateId / 100));
}

const MatchState* getStateByRuleAndMode(const GameRule* rule, const GameMode* mode) {
    if (!rule || !mode)
        return nullptr;
    const int id = getStateId(rule->getId(), mode->getId());
    // Held during creation too, so two threads cannot both make the state of one id. The mutex is
    // not recursive, so a factory's create must not look up states itself.
    std::lock_guard<std::mutex> lock(statesMutex);
    // A new id gets a null entry here, and the reference lets the creation below fill that same
    // slot. Under a negative mode all rules share one id, so the state keeps the rule it was first
    // asked for with.
    const MatchState*& state = matchStates()[id];
    if (!state)
        state = mode->getMatchStateFactory()->create(rule, mode);
    return state;
}

}  // namespace pool
