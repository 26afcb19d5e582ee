// The match state machine: the action vocabulary, routing to mode and rule, state ids and the
// shared state cache, the factories, and every successor with the automatic completion.
#include <gtest/gtest.h>

#include <set>

#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "model/GameMode.h"
#include "model/GameRule.h"
#include "table/MatchFixture.h"
#include "model/MatchState.h"
#include "model/MatchStateFactory.h"

namespace pool {
namespace {

using testing::MatchFixture;
using A = MatchAction;

// Lets loops and tests name an action by number, such as 7 and 19.
MatchAction action(int value) {
    return static_cast<MatchAction>(value);
}

// Sorts each value below MATCH_ACTION_COUNT into the rule's set, the mode's set or neither. The
// numbers tie together: 18 rule actions, 34 mode actions and 3 in neither make 55, so adding an
// action means changing the expectations here too.
TEST(MatchActionTest, RuleAndModeActionsSplitTheVocabulary) {
    std::set<int> rule, mode;
    for (int value = 0; value < MATCH_ACTION_COUNT; ++value) {
        if (isRuleAction(action(value)))
            rule.insert(value);
        if (isModeAction(action(value)))
            mode.insert(value);
    }
    // The mode set is checked by size alone. The loop below makes that enough, since a value
    // outside this set and outside 4, 7 and 19 must be a mode action.
    EXPECT_EQ(rule, (std::set<int>{2, 8, 10, 11, 25, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 52}));
    EXPECT_EQ(mode.size(), 34u);
    for (int value = 0; value < MATCH_ACTION_COUNT; ++value) {
        SCOPED_TRACE(value);
        const bool neither = value == 4 || value == 7 || value == 19;
        EXPECT_EQ(!rule.count(value) && !mode.count(value), neither) << "COMPLETE, 7 and 19 are neither";
        EXPECT_FALSE(rule.count(value) && mode.count(value));
    }
}

// An id is the mode times 100 plus the rule, so 2304 is mode 23 with rule 4 and 990099 is mode
// 9900 with rule 99. A negative mode uses the multiple of 100 alone: -400 is mode -4, and -101
// names nothing.
TEST(MatchStateIdTest, IdsNameAModeAndARule) {
    struct Case {
        int id;
        int mode, rule;  // -1000: no state
    };
    const Case cases[] = {
        {203, 2, 3},      {101, 1, 1},   {304, 3, 4},   {990099, 9900, 99}, {8080, 80, 80}, {-500, -5, 0},
        {-400, -4, 0},    {-100, -1, 0}, {500, 5, 0},   {1003, 10, 3},      {2304, 23, 4},  {5151, 51, 51},
        {206, -1000, 0},  {-101, -1000, 0}, {5, -1000, 0}, {700, -1000, 0}, {9999, -1000, 0}, {0, -1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const MatchState* state = getStateForInt(c.id);
        if (c.mode == -1000) {
            EXPECT_EQ(state, nullptr);
            continue;
        }
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getMode()->getId(), c.mode);
        EXPECT_EQ(state->getId(), c.id);
        EXPECT_EQ(state->getMode(), GameMode::getMode(c.mode));
        // The rule is checked for positive modes only, because a negative id carries none and its
        // shared state may have been made with another rule.
        if (c.mode > 0) {
            EXPECT_EQ(state->getRule()->getId(), c.rule);
        }
        EXPECT_EQ(getStateForInt(c.id), state) << "one shared object per id";
        EXPECT_EQ(state->getTotalBallCount(), 16);
    }
    // The rule is the first argument and the mode the second, so this is 2 * 100 + 3.
    EXPECT_EQ(getStateId(3, 2), 203);
    EXPECT_EQ(getStateId(4, -4), -400) << "a negative mode ignores the rule";
    EXPECT_EQ(getStateByRuleAndMode(nullptr, &NormalPlayMode::MODE), nullptr);
    EXPECT_EQ(getStateByRuleAndMode(&NormalPlayRule::RULE, nullptr), nullptr);
}

TEST(MatchStateIdTest, RulesAndModesByIdAndTheirFactories) {
    for (int id : {0, 1, 2, 3, 4, 50, 51, 80, 99})
        EXPECT_EQ(GameRule::getRule(id)->getId(), id) << id;
    for (int id : {-1, 5, 6, 100})
        EXPECT_EQ(GameRule::getRule(id), nullptr) << id;
    // Rule 0 is known to GameRule but not to the eight-ball lookup, and it is also what getRule()
    // returns when no id is given.
    EXPECT_EQ(EightBallGameRule::getRule(0), nullptr);
    EXPECT_EQ(GameRule::getRule(0), GameRule::getRule());

    const std::set<int> eightBall = {1, 2, 3, 4, 10, 11, 20, 21, 22, 23, 50, 51, 80, 9900};
    for (int id : {1, 2, 3, 4, 5, 10, 11, 20, 21, 22, 23, 50, 51, 80, 9900, -1, -4, -5}) {
        SCOPED_TRACE(id);
        const GameMode* mode = GameMode::getMode(id);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->getId(), id);
        EXPECT_EQ(EightBallGameMode::getMode(id) != nullptr, eightBall.count(id) > 0);
        // The mode chooses the factory and the factory the class of state: mode 3 leads to an
        // EightBallMatchState, while mode 5 and the negative modes get a plain state.
        EXPECT_EQ(mode->getMatchStateFactory(), eightBall.count(id) ? EightBallMatchStateFactory::getInstance()
                                                                    : MatchStateFactory::getInstance());
        // States of the eight-ball modes complete automatically; the others are plain.
        const MatchState* state = getStateByRuleAndMode(&CompletedRule::RULE, mode);
        EXPECT_EQ(dynamic_cast<const EightBallMatchState*>(state) != nullptr, eightBall.count(id) > 0);
    }
    for (int id : {0, -2, -3, 6, 9999})
        EXPECT_EQ(GameMode::getMode(id), nullptr) << id;
}

class MatchStateTest : public MatchFixture {};

TEST_F(MatchStateTest, NoStateFindsTheUnnamedActionsOrTheAdBeforeAMatch) {
    registerOpponent(true);
    for (int modeId : {1, 2, 3, 4, 5, 10, 11, 20, 21, 22, 23, 50, 51, 80, 9900, -1, -4, -5})
        for (int ruleId : {0, 1, 2, 3, 4, 50, 51, 80, 99}) {
            const MatchState* state = getStateByRuleAndMode(GameRule::getRule(ruleId), GameMode::getMode(modeId));
            engine::RefPtr<Match> match = makeMatch(state);
            for (MatchAction a : {action(7), action(19), A::SHOW_AD_BEFORE_MATCH})
                EXPECT_FALSE(state->isValidAction(match.get(), a)) << state->getId();
        }
}

TEST_F(MatchStateTest, RuleActionsPassOnlyWhileTheModeAllowsThem) {
    // Normal play on the player's turn: the rule's SHOOT comes through.
    EXPECT_TRUE(makeMatch(203)->isValidAction(A::SHOOT));
    // The same rule under a finished mode: no finished mode lets rule actions through.
    for (int modeId : {3, 4, 5, 11, 21, 22, 23, 51, -1, -4, -5}) {
        const MatchState* state = getStateByRuleAndMode(&NormalPlayRule::RULE, GameMode::getMode(modeId));
        engine::RefPtr<Match> match = makeMatch(state);
        // Asking the rule directly on the same match gives true, which shows that the match's
        // refusal comes from the mode and not from the turn or the rack.
        EXPECT_TRUE(NormalPlayRule::RULE.isValidAction(match.get(), A::SHOOT));
        EXPECT_FALSE(match->isValidAction(A::SHOOT)) << modeId;
    }
    // COMPLETE goes to the rule alone, whatever the mode.
    EXPECT_TRUE(makeMatch(getStateByRuleAndMode(&CompletedRule::RULE, &LivePlayAncientMode::MODE))
                    ->isValidAction(A::COMPLETE));
    // COMPLETE is outside both sets of the vocabulary, so it does not follow the routing of SHOOT:
    // the rule of 304 accepts it and the rule of 203 does not.
    EXPECT_TRUE(makeMatch(304)->isValidAction(A::COMPLETE));
    EXPECT_FALSE(makeMatch(203)->isValidAction(A::COMPLETE));
}

// A negative id has no room for the rule, so one object stands for the mode. It is reached here by
// id, by dismissing 304 and from CompletedRule with HiddenMode, and comparing pointers shows that
// no second one is made.
TEST_F(MatchStateTest, NegativeModesShareTheStateMadeFirst) {
    const MatchState* hidden = getStateForInt(-400);
    ASSERT_NE(hidden, nullptr);
    engine::RefPtr<Match> match = makeMatch(304);
    EXPECT_EQ(match->updateState(A::DISMISS, true), hidden);
    EXPECT_EQ(getStateByRuleAndMode(&CompletedRule::RULE, &HiddenMode::MODE), hidden);
    // The plain state does not complete: COMPLETE changes nothing.
    EXPECT_EQ(hidden->getNextState(match.get(), A::COMPLETE, true), hidden);
}

// One successor: the state before, how the match stands, the action applied, the state after.
struct Successor {
    const char* name;
    int from;
    MatchAction action;
    // The state after any automatic completion, not a step on the way: a black ball pocketed in
    // 203 is expected to give 304 at once.
    int to;
    int mover = 1;
    int foul = 0;         // of the last move
    bool blackPocketed = false;
    // Above zero means that shots have been played, which decides a forfeit: 203 goes to 403 with
    // 3 but to 503 with 0.
    int lastMoveNum = 3;
};

// No shot is simulated: the result of SHOOT follows from the foul type and the rack, which are put
// in place before the action is applied. Each row gets a fresh match, so no row depends on
// another.
TEST_F(MatchStateTest, SuccessorsCompleteAutomatically) {
    // An action that the state refuses leaves it unchanged, as ARCHIVE does in 203. The black ball
    // outweighs a foul: 203 with a foul alone goes to 202, but with a foul and ball 8 pocketed to
    // 304. Practice in 990099 goes on even then.
    const Successor cases[] = {
        {"accept an offer", 101, A::ACCEPT_CHALLENGE, 201},
        {"decline an offer", 101, A::DECLINE_CHALLENGE, 501},
        {"abandon an offer", 101, A::ABANDON_MATCH, 501},
        {"the challenger cannot accept", 101, A::ACCEPT_CHALLENGE, 101, 2},
        {"clean break", 201, A::SHOOT, 203},
        {"foul on the break", 201, A::SHOOT, 202, 1, 50001},
        {"black ball on the break", 201, A::SHOOT, 304, 1, 0, true},
        {"placing for the break", 201, A::MOVE_CUE_BALL, 201},
        {"clean shot from hand", 202, A::SHOOT, 203},
        {"foul from hand", 202, A::SHOOT, 202, 1, 50005},
        {"moving the ball in hand", 202, A::MOVE_CUE_BALL, 202},
        {"black ball from hand", 202, A::SHOOT, 304, 1, 50001, true},
        {"clean shot", 203, A::SHOOT, 203},
        {"foul shot", 203, A::SHOOT, 202, 1, 50003},
        {"black ball", 203, A::SHOOT, 304, 1, 50002, true},
        {"not the player's turn", 203, A::SHOOT, 203, 2, 50003},
        {"no cue ball to move in normal play", 203, A::MOVE_CUE_BALL, 203},
        {"forfeit after a shot", 203, A::FORFEIT, 403},
        {"forfeit before any shot", 203, A::FORFEIT, 503, 1, 0, false, 0},
        {"abandon a running match", 203, A::ABANDON_MATCH, 403},
        {"a running match cannot be archived", 203, A::ARCHIVE, 203},
        {"dismiss a result", 304, A::DISMISS, -400},
        {"archive a result", 304, A::ARCHIVE, -100},
        {"a result takes no shot", 304, A::SHOOT, 304},
        {"archive a forfeit", 403, A::ARCHIVE, -100},
        {"dismiss an archived match", -100, A::DISMISS, -400},
        {"knockout black ball", 1003, A::SHOOT, 1104, 1, 0, true},
        {"knockout foul", 1003, A::SHOOT, 1002, 1, 50001},
        {"knockout forfeit", 1003, A::FORFEIT, -100},
        {"a knockout result stays when archived", 1104, A::ARCHIVE, 1104},
        {"live black ball", 2003, A::SHOOT, 2104, 1, 0, true},
        {"live forfeit", 2003, A::FORFEIT, 2203},
        {"live abandon", 2003, A::ABANDON_MATCH, 2203},
        {"dismiss a live result", 2104, A::DISMISS, -400},
        {"archive a live result", 2104, A::ARCHIVE, 2304},
        {"archive a live forfeit", 2203, A::ARCHIVE, -100},
        {"dismiss an archived live match", 2304, A::DISMISS, -400},
        {"practice shot", 990099, A::SHOOT, 990099, 1, 0, true},
        {"rebound shot", 8080, A::SHOOT, 8080},
        {"invalid match", -500, A::DISMISS, -500},
        {"hidden match", -400, A::DISMISS, -400},
        {"rejected match", 501, A::ARCHIVE, 501},
    };
    registerOpponent(false);
    for (const Successor& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefPtr<Match> match = makeMatch(c.from, c.mover);
        // Must come before setLastMove, which reads this number from the match to build the move.
        match->setLastMoveNum(c.lastMoveNum);
        setLastMove(match.get(), c.foul);
        if (c.blackPocketed)
            pocket(match.get(), {8});
        // Kept because updateState replaces the match's state, and the last check asks the old one
        // again.
        const MatchState* before = match->getState();
        const MatchState* after = match->updateState(c.action, true);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->getId(), c.to);
        EXPECT_EQ(after, getStateForInt(c.to));
        EXPECT_EQ(match->getState(), after);
        // The match has already moved on here, so the answer has to follow from the state that is
        // asked, not from the match's current one.
        EXPECT_EQ(before->getNextState(match.get(), c.action, false), after) << "the flag is not consulted";
    }
}

}  // namespace
}  // namespace pool
