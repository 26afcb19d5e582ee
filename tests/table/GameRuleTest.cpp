// Game rules: each rule's acceptance table over every combination of the conditions it reads,
// the eight-ball helpers, the successors of a shot, and the edge cases of the tips in one table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "model/GameMode.h"
#include "table/MatchFixture.h"

namespace pool {
namespace {

using A = MatchAction;
using R = EightBallGameRule;

// How the match stands when a rule is asked.
struct Scenario {
    // The order of these fields matters: allScenarios() fills the struct by position, so a field
    // moved or added here must move or be added there too.
    bool ownTurn, live;
    int group;  // of the player to move
    bool justAssigned;
    int foul;  // of the final move
    // otherScored gives both players a pocketed ball in arrange(), so it holds whoever is to move.
    // blackLegal means that seven balls of one group are down, not that a flag is set on the
    // match.
    bool boostChosen, otherScored, blackLegal, flipped;
};

// Turn, group and foul are printed in all cases, the other flags just when they are true. A
// failure line such as "own turn, group 1, foul 0, boost" therefore leaves out what did not hold.
std::string describe(const Scenario& s) {
    return std::string(s.ownTurn ? "own turn" : "opponent's turn") + (s.live ? ", live" : "") + ", group " +
           std::to_string(s.group) + (s.justAssigned ? ", just assigned" : "") + ", foul " + std::to_string(s.foul) +
           (s.boostChosen ? ", boost" : "") + (s.otherScored ? ", other scored" : "") +
           (s.blackLegal ? ", black legal" : "") + (s.flipped ? ", flipped" : "");
}

// Builds the full product of the conditions: 7 flags give 128 patterns, times 3 groups, times 5
// foul values, so 1920 scenarios. No combination is dropped as unlikely, which shows that a rule
// ignores the conditions it should not read.
std::vector<Scenario> allScenarios() {
    std::vector<Scenario> scenarios;
    // Each bit of the counter stands for one flag. For example 37 = 32 + 4 + 1 sets blackLegal,
    // justAssigned and ownTurn and leaves the rest false. An eighth flag would need the bound 256
    // and its own mask.
    for (int bits = 0; bits < 128; ++bits)
        for (int group : {R::OPEN, R::SOLID, R::STRIPE})
            for (int foul : {0, 50001, 50002, 50003, 50005})
                scenarios.push_back({(bits & 1) != 0, (bits & 2) != 0, group, (bits & 4) != 0, foul, (bits & 8) != 0,
                                     (bits & 16) != 0, (bits & 32) != 0, (bits & 64) != 0});
    return scenarios;
}

// What the rule tables say, written from the conditions.
bool expected(const GameRule* rule, A a, const Scenario& s) {
    const bool notLive = !s.live;
    const bool shootOrMove = s.ownTurn;  // SHOOT and MOVE_CUE_BALL where a rule has both
    // Holds the tips that rules 2, 3 and 4 have in common. Those rules fall back to it from their
    // default branch, so an action named in neither place ends as false. Rule 1 does not use it:
    // no group, black-ball or foul tip is accepted during the break.
    auto sharedHint = [&]() {
        switch (a) {
            case A::SHOW_STRIPE_BALL_HINT: return s.ownTurn && s.group == R::STRIPE && s.justAssigned && notLive;
            case A::SHOW_SOLID_BALL_HINT: return s.ownTurn && s.group == R::SOLID && s.justAssigned && notLive;
            case A::SHOW_BLACK_BALL_HINT: return s.ownTurn && s.blackLegal && notLive;
            // The three foul tips ask for no turn, unlike the group tips above: both players may
            // see them. Foul 50002 is missing here because only rule 4 reads it.
            case A::SHOW_EDGE_FOUL_HINT: return s.foul == 50003 && notLive;
            case A::SHOW_WRONG_BALL_FOUL_HINT: return s.foul == 50005 && notLive;
            case A::SHOW_CUE_BALL_FOUL_HINT: return s.foul == 50001 && notLive;
            case A::SHOW_GROUP_OPEN_HINT: return s.ownTurn && s.otherScored && s.group == R::OPEN && notLive;
            default: return false;
        }
    };
    // The expectation is chosen by the rule's id and not by its address, so this table stays
    // separate from the rule objects under test.
    switch (rule->getId()) {
        case 1:
            switch (a) {
                case A::PLACE_CUE_BALL_FOR_BREAK:
                case A::SHOOT:
                case A::MOVE_CUE_BALL:
                case A::PLAY_TURN: return shootOrMove;
                case A::SHOW_BREAKING_HINT: return s.ownTurn && notLive;
                case A::FLIP_COIN: return !s.flipped;
                // The boost may be chosen during a live match too, which is why notLive is absent
                // here and in rules 2 and 3.
                case A::CHOOSE_GUIDELINE_BOOST: return !s.boostChosen && s.ownTurn;
                default: return false;
            }
        case 2:
            switch (a) {
                case A::SHOOT:
                case A::MOVE_CUE_BALL:
                case A::PLAY_TURN: return shootOrMove;
                case A::REPLAY_LAST_MOVE: return notLive;
                case A::SHOW_BALL_IN_HAND_HINT: return s.ownTurn && notLive;
                case A::CHOOSE_GUIDELINE_BOOST: return !s.boostChosen && s.ownTurn;
                default: return sharedHint();
            }
        // Differs from rule 2 in two actions: MOVE_CUE_BALL and SHOW_BALL_IN_HAND_HINT are not
        // listed, so they reach sharedHint() and come out false even on the player's own turn.
        case 3:
            switch (a) {
                case A::SHOOT:
                case A::PLAY_TURN: return s.ownTurn;
                case A::REPLAY_LAST_MOVE: return notLive;
                case A::CHOOSE_GUIDELINE_BOOST: return !s.boostChosen && s.ownTurn;
                default: return sharedHint();
            }
        // COMPLETE holds in all scenarios, on either turn and live or not. The two black-ball foul
        // tips differ just by the group of the player to move, so on an open table neither is
        // accepted.
        case 4:
            switch (a) {
                case A::COMPLETE: return true;
                case A::SHOW_BLACK_BALL_FOUL_STRIPE_HINT: return s.foul == 50002 && s.group == R::STRIPE && notLive;
                case A::SHOW_BLACK_BALL_FOUL_SOLID_HINT: return s.foul == 50002 && s.group == R::SOLID && notLive;
                default: return sharedHint();
            }
        // These two rules read no condition at all: a shot is accepted even when the scenario says
        // that it is the opponent's turn.
        case 51:
        case 80: return a == A::SHOOT || a == A::PLAY_TURN;
        // The boost is accepted here without a look at boostChosen, so it can be chosen again and
        // again, unlike in rules 1 to 3.
        case 99:
            return a == A::SHOOT || a == A::MOVE_CUE_BALL || a == A::PLAY_TURN || a == A::CHOOSE_GUIDELINE_BOOST;
        default: return false;  // the base rule and the completed mini game
    }
}

// Turns a Scenario into a real Match. The rule under test is then asked directly with that match,
// so the rule inside the match's own state plays no part in the answer.
class GameRuleTest : public testing::MatchFixture {
  protected:
    // Live matches are told by their mode, so the match's own state carries the live mode.
    engine::RefPtr<Match> arrange(const Scenario& s) {
        // The cast gives both arms of the conditional the same pointer type, since the two modes
        // are objects of different classes.
        const GameMode* mode = s.live ? static_cast<const GameMode*>(&LivePlayMode::MODE) : &NormalPlayMode::MODE;
        engine::RefPtr<Match> match = makeMatch(getStateByRuleAndMode(&NormalPlayRule::RULE, mode), s.ownTurn ? ME : OPPONENT);
        match->setCurrentUserGroup(s.group);
        // 3 - group swaps the two assigned groups, which relies on SOLID and STRIPE adding up to
        // 3. OPEN must be kept out of that sum, as both players are open together.
        match->setOpponentGroup(s.group == R::OPEN ? R::OPEN : 3 - s.group);
        match->setLastMoveNum(7);
        // A group counts as just assigned while the move that changed it is also the last move: 7
        // and 7 hold, 6 and 7 are already one move too late.
        match->setBallGroupChangedMoveNum(s.justAssigned ? 7 : 6);
        match->setFinalMoveFoulType(s.foul);
        // Type 0 counts as a chosen boost. Only STANDARD_GUIDELINE stands for no choice, so a test
        // for non-zero would give the wrong answer here.
        match->setGuidelineType(s.boostChosen ? 0 : Match::STANDARD_GUIDELINE);
        match->setUserPocketedBalls(s.otherScored ? std::vector<int>{3} : std::vector<int>{});
        match->setOpponentPocketedBalls(s.otherScored ? std::vector<int>{11} : std::vector<int>{});
        match->setHasShownFlipping(s.flipped);
        // An open group takes the second arm and clears the solids. That is enough, because on an
        // open table one cleared group of either kind makes the black ball legal.
        if (s.blackLegal)
            pocket(match.get(), s.group == R::STRIPE ? std::vector<int>{9, 10, 11, 12, 13, 14, 15}
                                                     : std::vector<int>{1, 2, 3, 4, 5, 6, 7});
        return match;
    }
};

// Compares the rule and the table for each action in each scenario. A new action or a changed
// condition must be entered in expected() as well, or this test reports the difference.
TEST_F(GameRuleTest, EveryRuleAcceptsWhatItsTableSays) {
    const std::vector<Scenario> scenarios = allScenarios();
    for (int ruleId : {0, 1, 2, 3, 4, 50, 51, 80, 99}) {
        const GameRule* rule = GameRule::getRule(ruleId);
        // Counted per rule. After ten differences the action loop no longer runs for this rule, so
        // one broken condition does not print thousands of lines, and the next rule starts again
        // at zero.
        int failures = 0;
        for (const Scenario& s : scenarios) {
            // A new match for each scenario, so that balls pocketed for one with blackLegal are
            // not still down in the next.
            engine::RefPtr<Match> match = arrange(s);
            for (int value = 0; value < MATCH_ACTION_COUNT && failures < 10; ++value) {
                // Needs the actions to be numbered from 0 without gaps up to MATCH_ACTION_COUNT -
                // 1. An action outside that range would go untested without notice.
                const A a = static_cast<A>(value);
                const bool actual = rule->isValidAction(match.get(), a);
                if (actual != expected(rule, a, s)) {
                    ++failures;
                    ADD_FAILURE() << "rule " << ruleId << ", action " << value << ", " << describe(s) << ": " << actual;
                }
            }
        }
    }
}

// The later parts share one match and change it as they go, so the order of the blocks counts: a
// group set in one block holds until the next one sets it.
TEST_F(GameRuleTest, EightBallHelpers) {
    const R& rule = NormalPlayRule::RULE;
    // Groups.
    EXPECT_TRUE(rule.belongsToGroup(8, R::OPEN));
    // On an open table the black ball belongs to the group but the cue ball does not. Once a group
    // is assigned, the black ball belongs to neither side.
    EXPECT_FALSE(rule.belongsToGroup(0, R::OPEN));
    EXPECT_FALSE(rule.belongsToGroup(8, R::SOLID));
    EXPECT_FALSE(rule.belongsToGroup(8, R::STRIPE));
    EXPECT_TRUE(rule.belongsToGroup(7, R::SOLID));
    EXPECT_TRUE(rule.belongsToGroup(9, R::STRIPE));
    EXPECT_TRUE(rule.belongsToGroup(9, 5)) << "any other group is the stripes";
    EXPECT_EQ(rule.getTotalBallCount(), 16);
    EXPECT_EQ(GameRule::RULE.getTotalBallCount(), 16);
    EXPECT_EQ(rule.getMinEdges(), 1);
    EXPECT_EQ(StartRule::RULE.getMinEdges(), 4);

    engine::RefPtr<Match> match = makeMatch(203);
    struct GroupCase {
        std::vector<int> pocketed;
        int group;
    };
    // The black ball and the cue ball do not decide a group: {8, 3} gives solids because of the 3
    // alone, and {0, 8} leaves the table open. One ball of each kind, {3, 11}, leaves it open as
    // well.
    for (const GroupCase& c : {GroupCase{{8, 3}, R::SOLID}, GroupCase{{3, 11}, R::OPEN}, GroupCase{{}, R::OPEN},
                               GroupCase{{12}, R::STRIPE}, GroupCase{{0, 8}, R::OPEN}})
        EXPECT_EQ(rule.getCurrentUserGroup(c.pocketed, match.get()), c.group) << c.pocketed.size();
    match->setCurrentUserGroup(R::STRIPE);
    EXPECT_EQ(rule.getCurrentUserGroup({3}, match.get()), R::STRIPE) << "an assigned group stands";

    // The next player.
    match->setCurrentUserGroup(R::OPEN);
    // With nothing pocketed the turn passes. On an open table any ball of a group keeps it.
    EXPECT_EQ(rule.getNextPlayerId({}, false, match.get()), OPPONENT);
    EXPECT_EQ(rule.getNextPlayerId({3}, false, match.get()), ME) << "open table";
    match->setCurrentUserGroup(R::SOLID);
    // One ball of the player's own group is enough to stay at the table, even when an opponent's
    // ball fell before it in the same shot. The 11 alone passes the turn.
    EXPECT_EQ(rule.getNextPlayerId({11, 3}, false, match.get()), ME);
    EXPECT_EQ(rule.getNextPlayerId({11}, false, match.get()), OPPONENT);

    // Remaining balls, completion, the cue ball.
    pocket(match.get(), {1, 2, 9, 0});
    // With 1, 2 and 9 down, 7 - 2 = 5 solids and 7 - 1 = 6 stripes remain. The open count is their
    // sum, 11: it leaves out the black ball, although that ball belongs to the open group.
    EXPECT_EQ(rule.getRemainingBallCount(R::SOLID, match.get()), 5);
    EXPECT_EQ(rule.getRemainingBallCount(R::STRIPE, match.get()), 6);
    EXPECT_EQ(rule.getRemainingBallCount(R::OPEN, match.get()), 11);
    EXPECT_TRUE(rule.isCueBallInPocket(match.get()));
    // A pocketed cue ball does not complete the match; the black ball does, as the next two lines
    // show.
    EXPECT_FALSE(rule.willBeCompleted(match.get()));
    pocket(match.get(), {8});
    EXPECT_TRUE(rule.willBeCompleted(match.get()));

    // Fouls need a last move.
    EXPECT_FALSE(rule.isFoul(match.get()));
    // A negative value shows that the test is for non-zero and not for the known foul numbers or
    // for values above zero.
    setLastMove(match.get(), -3);
    EXPECT_TRUE(rule.isFoul(match.get())) << "every non-zero foul type";
    setLastMove(match.get(), 0);
    EXPECT_FALSE(rule.isFoul(match.get()));
}

TEST_F(GameRuleTest, TheCorrectBall) {
    engine::RefPtr<Match> open = makeMatch(203);
    const R& rule = NormalPlayRule::RULE;
    EXPECT_FALSE(rule.hasHitCorrectBall(open.get(), R::NO_BALL));
    EXPECT_TRUE(rule.hasHitCorrectBall(open.get(), 3)) << "on an open table every ball but the cue ball";
    EXPECT_TRUE(rule.hasHitCorrectBall(open.get(), 12));
    EXPECT_FALSE(rule.hasHitCorrectBall(open.get(), 0));
    // With a full rack the black ball is refused even on an open table, so "every ball but the cue
    // ball" has this second exception until a group is cleared.
    EXPECT_FALSE(rule.hasHitCorrectBall(open.get(), 8));
    // 3 stripes and no solid left: the black ball is legal on the open table.
    pocket(open.get(), {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12});
    EXPECT_TRUE(rule.hasHitCorrectBall(open.get(), 8));

    engine::RefPtr<Match> solids = makeMatch(203);
    solids->setCurrentUserGroup(R::SOLID);
    solids->setOpponentGroup(R::STRIPE);
    EXPECT_TRUE(rule.hasHitCorrectBall(solids.get(), 2));
    EXPECT_FALSE(rule.hasHitCorrectBall(solids.get(), 10));
    // Clears the stripes first, so that the check which follows can tell "the player's own group"
    // from "some group". On an open table the same seven balls would have been enough.
    pocket(solids.get(), {9, 10, 11, 12, 13, 14, 15});
    EXPECT_FALSE(rule.hasHitCorrectBall(solids.get(), 8)) << "the opponent's group cleared is not enough";
    pocket(solids.get(), {1, 2, 3, 4, 5, 6, 7});
    EXPECT_TRUE(rule.hasHitCorrectBall(solids.get(), 8));

    // Mini games and practice take every ball.
    EXPECT_TRUE(ClearTableMiniGameRule::RULE.hasHitCorrectBall(open.get(), R::NO_BALL));
    EXPECT_TRUE(PracticeTutorialRule::RULE.hasHitCorrectBall(open.get(), 0));
    EXPECT_FALSE(GameRule::RULE.hasHitCorrectBall(open.get(), 3));
}

TEST_F(GameRuleTest, AMatchWithoutTheWholeRackIsNeverReadPastItsBalls) {
    // The RefPtr holds its own reference, so release() gives up the one that came from new. From
    // then on the match lives through the RefPtr, and bare is just a shorter way to reach it.
    Match* bare = new Match(MATCH_ID, ME, ME, OPPONENT, getStateForInt(203));
    engine::RefPtr<Match> match(bare);
    bare->release();
    // Adds 0 to 8: the cue ball, the solids and the black ball. The stripes 9 to 15 have no entry,
    // so a rule that looked them up by number would run past the end of the list.
    for (int number = 0; number < 9; ++number) bare->addBall(Ball::newUnusedBall(number, MATCH_ID));
    EXPECT_FALSE(match->hasAllBalls());
    const R& rule = NormalPlayRule::RULE;
    // Read as a full rack on the table: nothing pocketed, the black ball not yet legal.
    EXPECT_EQ(rule.getRemainingBallCount(R::STRIPE, match.get()), 7);
    EXPECT_EQ(rule.getRemainingBallCount(R::OPEN, match.get()), 14);
    EXPECT_FALSE(rule.willBeCompleted(match.get()));
    EXPECT_FALSE(rule.isCueBallInPocket(match.get()));
    // The stripes are absent, not pocketed. If absent balls counted as cleared, this open table
    // would make the black ball legal.
    EXPECT_FALSE(rule.hasHitCorrectBall(match.get(), 8));
    EXPECT_FALSE(match->isValidAction(A::SHOW_BLACK_BALL_HINT));
}

TEST_F(GameRuleTest, TheSuccessorOfAShot) {
    struct Case {
        const GameRule* rule;
        int foul;
        bool black;
        const GameRule* next;
    };
    const GameRule* start = &StartRule::RULE;
    const GameRule* hand = &BallInHandRule::RULE;
    const GameRule* normal = &NormalPlayRule::RULE;
    const GameRule* done = &CompletedRule::RULE;
    // The three rows test a shot without foul, a foul and a pocketed black ball. The black ball is
    // decided first: {hand, 50001, true} leads to the completed rule and not to ball in hand.
    const Case cases[] = {
        {start, 0, false, normal}, {hand, 0, false, normal}, {normal, 0, false, normal},
        {start, 50001, false, hand}, {hand, 50005, false, hand}, {normal, 50003, false, hand},
        {start, 0, true, done},   {hand, 50001, true, done},  {normal, 0, true, done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rule->getId()) + " foul " + std::to_string(c.foul));
        // The state is built from the rule under test, so the match and the rule that is asked
        // agree.
        engine::RefPtr<Match> match = makeMatch(getStateByRuleAndMode(c.rule, &NormalPlayMode::MODE));
        setLastMove(match.get(), c.foul);
        if (c.black)
            pocket(match.get(), {8});
        // Rules are compared by address, which works because each rule is one shared object.
        // getNextRule() must return that object and not an equal copy.
        EXPECT_EQ(c.rule->getNextRule(match.get(), A::SHOOT, true), c.next);
        EXPECT_EQ(c.rule->getNextRule(match.get(), A::MOVE_CUE_BALL, true), c.rule);
        EXPECT_EQ(c.rule->getNextRule(match.get(), A::PLAY_TURN, true), c.rule) << "other actions keep the rule";
    }
    // Not the player's turn: the rule does not accept the shot and stays.
    engine::RefPtr<Match> theirs = makeMatch(203, OPPONENT);
    // On the player's own turn this foul would lead to ball in hand, so staying with the normal
    // rule shows that the turn is checked first.
    setLastMove(theirs.get(), 50001);
    EXPECT_EQ(normal->getNextRule(theirs.get(), A::SHOOT, true), normal);
    // None of these rules has a successor. This also covers 51, 80 and 99, which do accept a shot
    // on the opponent's turn and still stay as they are.
    for (int ruleId : {0, 4, 50, 51, 80, 99})
        EXPECT_EQ(GameRule::getRule(ruleId)->getNextRule(theirs.get(), A::SHOOT, true), GameRule::getRule(ruleId));
}

// The tips and the boost choice as the match itself answers them, through its whole state.
TEST_F(GameRuleTest, TipsAndTheBoostChoice) {
    struct Case {
        const char* name;
        int state;
        A action;
        bool valid;
        // Left out, the match is asked just as makeMatch() built it; the loop checks for the empty
        // function before the call.
        std::function<void(Match*)> arrange = nullptr;
    };
    auto solidsJustAssigned = [](Match* m) {
        m->setCurrentUserGroup(R::SOLID);
        m->setOpponentGroup(R::STRIPE);
        m->setLastMoveNum(5);
        m->setBallGroupChangedMoveNum(5);
    };
    auto stripesJustAssigned = [](Match* m) {
        m->setCurrentUserGroup(R::STRIPE);
        m->setOpponentGroup(R::SOLID);
        m->setLastMoveNum(5);
        m->setBallGroupChangedMoveNum(5);
    };
    const Case cases[] = {
        {"open table after the opponent scored", 203, A::SHOW_GROUP_OPEN_HINT, true,
         [](Match* m) { m->setOpponentPocketedBalls({4}); }},
        {"open table, nobody scored", 203, A::SHOW_GROUP_OPEN_HINT, false},
        {"open table, only the player scored", 203, A::SHOW_GROUP_OPEN_HINT, false,
         [](Match* m) { m->setUserPocketedBalls({4}); }},
        {"groups assigned: no open-table tip", 203, A::SHOW_GROUP_OPEN_HINT, false,
         [&](Match* m) {
             // The opponent did score, so the assigned group is the single reason why the tip is
             // refused.
             solidsJustAssigned(m);
             m->setOpponentPocketedBalls({12});
         }},
        {"ball 8 with the solids cleared", 203, A::SHOW_BLACK_BALL_HINT, true,
         [&](Match* m) {
             solidsJustAssigned(m);
             pocket(m, {1, 2, 3, 4, 5, 6, 7});
         }},
        {"ball 8 with only the opponent's group cleared", 203, A::SHOW_BLACK_BALL_HINT, false,
         [&](Match* m) {
             solidsJustAssigned(m);
             pocket(m, {9, 10, 11, 12, 13, 14, 15});
         }},
        {"ball 8 on an open table with one group cleared", 203, A::SHOW_BLACK_BALL_HINT, true,
         [&](Match* m) { pocket(m, {9, 10, 11, 12, 13, 14, 15}); }},
        {"stripes tip on the turn after the assignment", 203, A::SHOW_STRIPE_BALL_HINT, true, stripesJustAssigned},
        {"stripes tip once the move number moved on", 203, A::SHOW_STRIPE_BALL_HINT, false,
         [&](Match* m) {
             // The helper sets both numbers to 5, so the new move number must come after it: 6
             // against 5 ends the tip.
             stripesJustAssigned(m);
             m->setLastMoveNum(6);
         }},
        {"solids tip from ball in hand", 202, A::SHOW_SOLID_BALL_HINT, true, solidsJustAssigned},
        {"solids tip for stripes", 203, A::SHOW_SOLID_BALL_HINT, false, stripesJustAssigned},
        {"no group tip on a clone (the move number restarts)", 203, A::SHOW_SOLID_BALL_HINT, false,
         [&](Match* m) {
             solidsJustAssigned(m);
             // The clone is checked here because the table's own check sees only m. The clone
             // keeps the groups but not the move number, so its two numbers no longer agree.
             engine::RefPtr<Match> copy(m->clone());
             copy->release();
             EXPECT_FALSE(copy->isValidAction(A::SHOW_SOLID_BALL_HINT));
             // Makes the numbers differ on m as well, 5 against -1, so that the row's expected
             // false also holds for the match itself.
             m->setBallGroupChangedMoveNum(-1);
         }},
        {"live: no group tip", 2003, A::SHOW_STRIPE_BALL_HINT, false, stripesJustAssigned},
        {"live: no breaking tip", 2001, A::SHOW_BREAKING_HINT, false},
        {"live: no replay", 2003, A::REPLAY_LAST_MOVE, false},
        {"live: no foul tip", 2002, A::SHOW_EDGE_FOUL_HINT, false, [](Match* m) { m->setFinalMoveFoulType(50003); }},
        {"live: no ball-in-hand tip", 2002, A::SHOW_BALL_IN_HAND_HINT, false},
        {"live: the boost choice stays", 2003, A::CHOOSE_GUIDELINE_BOOST, true},
        {"breaking tip", 201, A::SHOW_BREAKING_HINT, true},
        {"edge foul tip", 202, A::SHOW_EDGE_FOUL_HINT, true, [](Match* m) { m->setFinalMoveFoulType(50003); }},
        {"black-ball foul on stripes, as the server sends it", 204, A::SHOW_BLACK_BALL_FOUL_STRIPE_HINT, true,
         [&](Match* m) {
             stripesJustAssigned(m);
             m->setFinalMoveFoulType(50002);
         }},
        {"black-ball foul once the match is finished", 304, A::SHOW_BLACK_BALL_FOUL_STRIPE_HINT, false,
         [&](Match* m) {
             // Same setup as the row above with just the state changed, so the refusal comes from
             // the state and not from the foul or the group.
             stripesJustAssigned(m);
             m->setFinalMoveFoulType(50002);
         }},
        {"boost before any is chosen", 203, A::CHOOSE_GUIDELINE_BOOST, true},
        {"boost once one is chosen", 203, A::CHOOSE_GUIDELINE_BOOST, false,
         [](Match* m) { m->setGuidelineType(1); }},
        {"boost on the opponent's turn", 203, A::CHOOSE_GUIDELINE_BOOST, false,
         [](Match* m) { m->setCurrentUserId(OPPONENT); }},
        {"boost in practice after a choice", 990099, A::CHOOSE_GUIDELINE_BOOST, true,
         [](Match* m) { m->setGuidelineType(2); }},
        {"no boost in a finished match", 304, A::CHOOSE_GUIDELINE_BOOST, false},
        {"coin toss still to show", 201, A::FLIP_COIN, true},
        {"coin toss shown", 201, A::FLIP_COIN, false, [](Match* m) { m->setHasShownFlipping(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefPtr<Match> match = makeMatch(c.state);
        if (c.arrange)
            c.arrange(match.get());
        // Asks the match and not a rule, so the mode has its say too. That is how the live rows
        // and the finished match can refuse what the rule alone might accept.
        EXPECT_EQ(match->isValidAction(c.action), c.valid);
    }
}

}  // namespace
}  // namespace pool
