/*
 * Checks the eight-ball rules directly, without a server: each test builds a table and a shot by
 * hand, passes them to the static functions of EightBallRules and compares the outcome. layoutWith
 * supplies the table before the shot, and resultOf derives the shot's result from that same
 * layout, so the two agree on the balls that were not pocketed. Ball numbers double as indexes
 * into the layout, with 0 for the cue ball.
 */
#include "server/EightBallRules.h"

#include <gtest/gtest.h>

namespace server {
namespace {

// A ball missing from the list counts as already down, since the layout starts with every ball off
// the table. The cue ball is placed in any case and need not be listed.
BallLayout layoutWith(const std::vector<int>& onTable) {
    BallLayout balls;
    balls.fill({OFF_TABLE, OFF_TABLE});
    balls[0] = {600, 600};
    double x = 1000;
    // x grows before it is used, so {8, 9, 10} stand at x = 1060, 1120 and 1180 and no two balls
    // share a place.
    for (int ball : onTable) balls[ball] = {x += 60, 300};
    return balls;
}

ShotResult resultOf(const BallLayout& start, std::vector<int> pocketed, int firstContact, int cushions) {
    ShotResult r;
    r.balls = start;
    for (int ball : pocketed) r.balls[ball] = {OFF_TABLE, OFF_TABLE};
    // Moved only after the loop above has read the list, which it needs to take the potted balls
    // off the table.
    r.pocketed = std::move(pocketed);
    r.firstContact = firstContact;
    r.cushionContacts = cushions;
    return r;
}

// Rows fill the members by position, so a new or reordered member has to be carried through all of
// them. Up to cushions they describe the shot; from foul on, the expected decision.
struct Case {
    const char* name;
    std::vector<int> onTable;
    bool breakShot;
    int group;
    std::vector<int> pocketed;
    int firstContact;
    int cushions;
    int foul;
    bool continues;
    bool gameOver;
    bool wins;
    int groupAfter;
    // 3 after a shot without a foul, 2 after a foul, and 4 once the game is over, even if a foul
    // ended it.
    int nextRule;
};

TEST(EightBallRulesTest, JudgesShots) {
    using R = EightBallRules;
    const std::vector<int> full = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Case cases[] = {
        {"clean break, nothing down", full, true, R::OPEN, {}, 1, 5, R::NO_FOUL, false, false, false, R::OPEN, 3},
        {"break without four cushions", full, true, R::OPEN, {}, 1, 2, R::FOUL_EDGE, false, false, false, R::OPEN, 2},
        {"break pots keep the table open", full, true, R::OPEN, {3, 11}, 1, 6, R::NO_FOUL, true, false, false, R::OPEN, 3},
        {"open table: a solid assigns solids", full, false, R::OPEN, {3}, 3, 1, R::NO_FOUL, true, false, false, R::SOLID, 3},
        {"open table: one of each stays open", full, false, R::OPEN, {3, 11}, 3, 1, R::NO_FOUL, true, false, false, R::OPEN, 3},
        {"open table: black first is wrong", full, false, R::OPEN, {}, 8, 3, R::FOUL_WRONG_BALL, false, false, false, R::OPEN, 2},
        {"nothing hit", full, false, R::OPEN, {}, -1, 3, R::FOUL_WRONG_BALL, false, false, false, R::OPEN, 2},
        {"wrong group first", full, false, R::SOLID, {}, 12, 3, R::FOUL_WRONG_BALL, false, false, false, R::SOLID, 2},
        {"no cushion after contact", full, false, R::SOLID, {}, 2, 0, R::FOUL_EDGE, false, false, false, R::SOLID, 2},
        {"cue ball down", full, false, R::SOLID, {0, 2}, 2, 1, R::FOUL_CUE_BALL, false, false, false, R::SOLID, 2},
        {"other group's ball only: turn passes", full, false, R::SOLID, {12}, 2, 1, R::NO_FOUL, false, false, false, R::SOLID, 3},
        {"black down early loses", full, false, R::SOLID, {8}, 2, 1, R::FOUL_BLACK_BALL, false, true, false, R::SOLID, 4},
        {"black on the black wins", {8, 9, 10}, false, R::SOLID, {8}, 8, 1, R::NO_FOUL, false, true, true, R::SOLID, 4},
        {"black with the cue ball loses", {8, 9}, false, R::SOLID, {8, 0}, 8, 1, R::FOUL_BLACK_BALL, false, true, false, R::SOLID, 4},
        {"black on the break loses", full, true, R::OPEN, {8}, 1, 6, R::FOUL_BLACK_BALL, false, true, false, R::OPEN, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        R::Turn turn;
        turn.balls = layoutWith(c.onTable);
        turn.breakShot = c.breakShot;
        turn.shooterGroup = c.group;
        // The subtraction gives the opposite group only while the values of SOLID and STRIPE add
        // up to 3. An open table is open for both players, so it is handled apart.
        turn.otherGroup = c.group == R::OPEN ? R::OPEN : 3 - c.group;
        R::Decision d = R::decide(turn, resultOf(turn.balls, c.pocketed, c.firstContact, c.cushions));
        EXPECT_EQ(d.foul, c.foul);
        EXPECT_EQ(d.shooterContinues, c.continues);
        EXPECT_EQ(d.gameOver, c.gameOver);
        EXPECT_EQ(d.shooterWins, c.wins);
        EXPECT_EQ(d.shooterGroup, c.groupAfter);
        EXPECT_EQ(d.nextRule, c.nextRule);
        if (!c.gameOver) {
            EXPECT_FALSE(isOffTable(d.next[0])) << "the cue ball is back on the table";
        }
    }
}

TEST(EightBallRulesTest, RewardsOnlyLegalBallsAsTheyDrop) {
    using R = EightBallRules;
    R::Turn turn;
    turn.balls = layoutWith({1, 8, 9, 10});
    turn.shooterGroup = R::SOLID;
    // Ball 1 clears the solids, so the black that follows in the same shot counts too; the
    // stripe and the cue ball never do.
    ShotResult shot = resultOf(turn.balls, {9, 1, 8, 0}, 1, 2);
    EXPECT_EQ(R::rewardedBalls(turn, shot), (std::vector<int>{1, 8}));
    turn.shooterGroup = R::OPEN;
    // With no group assigned yet, the stripe is rewarded but the black in the same shot is not.
    EXPECT_EQ(R::rewardedBalls(turn, resultOf(turn.balls, {8, 9}, 9, 2)), (std::vector<int>{9}));
}

// Which row a potted ball is listed in: the potter's while the table is open; once the groups
// are set, the group owner's, whoever potted it and whenever; the black stays with its potter.
TEST(EightBallRulesTest, PottedBallsAreListedUnderTheirGroupsOwner) {
    using R = EightBallRules;
    using Rows = std::array<std::vector<int>, 2>;
    // groups, rows and listed share one index, the player: rows[0] holds what the player with
    // groups[0] potted.
    struct Case {
        const char* name;
        std::array<int, 2> groups;
        Rows rows, listed;
    };
    // The order within a row matters too. With groups {STRIPE, SOLID}, rows {3, 10, 5} and {9}
    // become {10, 9} and {3, 5}: the first player keeps the 10, followed by the 9 handed over.
    const Case cases[] = {
        {"open table: under the potter", {R::OPEN, R::OPEN}, {{{3, 10}, {12}}}, {{{3, 10}, {12}}}},
        {"the other's ball potted on a foul", {R::SOLID, R::STRIPE}, {{{2, 11}, {}}}, {{{2}, {11}}}},
        {"open-table balls go to their owners once set", {R::STRIPE, R::SOLID}, {{{3, 10, 5}, {9}}},
         {{{10, 9}, {3, 5}}}},
        {"the black stays with its potter", {R::SOLID, R::STRIPE}, {{{}, {8, 1}}}, {{{1}, {8}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // listByGroup rearranges the rows in place, so it gets a copy and the case stays as
        // written.
        Rows rows = c.rows;
        R::listByGroup(rows, c.groups);
        EXPECT_EQ(rows, c.listed);
    }
}

}  // namespace
}  // namespace server
