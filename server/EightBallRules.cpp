/*
 * Judges a shot from the table before it and the result of the shot, keeping nothing between
 * calls. The foul is fixed first; then a fallen black ball ends the game, and otherwise the
 * groups, the next shooter and the cue ball's place are settled. Contacts with groups set and
 * rewards rest on the same test of a ball against a group, which counts what is left on the table.
 * A separate pass sorts the two rows of potted balls once both groups are known.
 */
#include "server/EightBallRules.h"

#include <algorithm>

namespace server {

namespace {

constexpr int BREAK_MIN_CUSHIONS = 4;
constexpr int MIN_CUSHIONS = 1;

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// OPEN takes in the black too, while neither SOLID nor STRIPE holds 8. Any other group value is
// treated as stripes.
bool EightBallRules::belongsToGroup(int ball, int group) {
    if (group == SOLID) return ball >= 1 && ball <= 7;
    if (group == OPEN) return ball != CUE_BALL;
    return ball >= 9 && ball <= 15;
}

void EightBallRules::listByGroup(std::array<std::vector<int>, 2>& rows, const std::array<int, 2>& groups) {
    if (groups[0] == OPEN || groups[1] == OPEN) return;
    std::array<std::vector<int>, 2> listed;
    // Each row keeps its order; a ball moved over comes after the other row's own.
    std::array<std::vector<int>, 2> moved;
    for (int side = 0; side < 2; ++side) {
        for (int ball : rows[side]) {
            const int other = 1 - side;
            // The black is in neither group, so it stays in its row. With groups SOLID and STRIPE,
            // the rows 9, 3, 8 and 1, 12 become 3, 8, 1 and 12, 9.
            if (belongsToGroup(ball, groups[other]) && !belongsToGroup(ball, groups[side]))
                moved[other].push_back(ball);
            else
                listed[side].push_back(ball);
        }
    }
    for (int side = 0; side < 2; ++side) {
        listed[side].insert(listed[side].end(), moved[side].begin(), moved[side].end());
        rows[side] = std::move(listed[side]);
    }
}

int EightBallRules::remaining(const BallLayout& balls, int group) {
    int count = 0;
    for (int ball = 1; ball < BALL_COUNT; ++ball) {
        // Leaving the black out lets zero mean a cleared group while 8 is still on the table. OPEN
        // counts both groups together.
        if (ball == BLACK_BALL) continue;
        if (group == SOLID && ball > 7) continue;
        if (group == STRIPE && ball < 9) continue;
        if (!isOffTable(balls[ball])) ++count;
    }
    return count;
}

bool EightBallRules::isCorrectBall(const BallLayout& balls, int group, int ball) {
    if (ball <= 0 || ball >= BALL_COUNT) return false;
    if (ball == BLACK_BALL) {
        if (group == OPEN) return remaining(balls, SOLID) == 0 || remaining(balls, STRIPE) == 0;
        return remaining(balls, group) == 0;
    }
    if (group == OPEN) return true;
    return belongsToGroup(ball, group);
}

EightBallRules::Decision EightBallRules::decide(const Turn& turn, const ShotResult& shot) {
    Decision d;
    d.shooterGroup = turn.shooterGroup;
    d.otherGroup = turn.otherGroup;
    d.next = shot.balls;

    const bool cueDown = contains(shot.pocketed, CUE_BALL);
    const bool blackDown = contains(shot.pocketed, BLACK_BALL);
    // On the black means the group was cleared before this shot.
    const bool onBlack = turn.shooterGroup != OPEN && remaining(turn.balls, turn.shooterGroup) == 0;

    // Judged on the balls as they lay before the shot, so a ball pocketed by this shot cannot make
    // the black a legal first contact.
    bool firstContactLegal;
    if (turn.breakShot) {
        firstContactLegal = shot.firstContact > 0;
    } else if (turn.shooterGroup == OPEN) {
        firstContactLegal = shot.firstContact > 0 && shot.firstContact != BLACK_BALL;
    } else {
        firstContactLegal = isCorrectBall(turn.balls, turn.shooterGroup, shot.firstContact);
    }
    const bool anyObjectBallDown =
        std::any_of(shot.pocketed.begin(), shot.pocketed.end(), [](int ball) { return ball != CUE_BALL; });
    const int minCushions = turn.breakShot ? BREAK_MIN_CUSHIONS : MIN_CUSHIONS;

    // One foul is kept, in this order: a pocketed cue ball outranks a wrong first contact, which
    // outranks too few cushions. A pocketed object ball lifts the cushion demand; without one, a
    // break with 3 contacts is a foul and with 4 is not.
    if (cueDown) {
        d.foul = FOUL_CUE_BALL;
    } else if (!firstContactLegal) {
        d.foul = FOUL_WRONG_BALL;
    } else if (!anyObjectBallDown && shot.cushionContacts < minCushions) {
        d.foul = FOUL_EDGE;
    }

    if (blackDown) {
        d.gameOver = true;
        // Sinking the last own ball and the black in one shot loses, since the group was not
        // cleared beforehand. On a loss the foul found above is replaced.
        d.shooterWins = onBlack && d.foul == NO_FOUL && !turn.breakShot;
        if (!d.shooterWins) d.foul = FOUL_BLACK_BALL;
        d.nextRule = COMPLETED_RULE;
        return d;
    }

    if (d.foul == NO_FOUL && !turn.breakShot && turn.shooterGroup == OPEN) {
        bool solids = false, stripes = false;
        for (int ball : shot.pocketed) {
            solids = solids || belongsToGroup(ball, SOLID);
            stripes = stripes || belongsToGroup(ball, STRIPE);
        }
        // Potting 3 alone gives the shooter SOLID; potting 3 and 11 together leaves the table
        // open.
        if (solids != stripes) {
            d.shooterGroup = solids ? SOLID : STRIPE;
            d.otherGroup = solids ? STRIPE : SOLID;
            d.groupsAssigned = true;
        }
    }

    if (d.foul == NO_FOUL) {
        // The shooter stays at the table after pocketing a ball of the own group (any ball on an
        // open table or on the break).
        for (int ball : shot.pocketed) {
            if (ball == CUE_BALL) continue;
            // Uses the group after assignment, so the ball that decided the groups also keeps the
            // shooter at the table.
            if (turn.breakShot || d.shooterGroup == OPEN || belongsToGroup(ball, d.shooterGroup))
                d.shooterContinues = true;
        }
        d.nextRule = NORMAL_PLAY_RULE;
    } else {
        d.nextRule = BALL_IN_HAND_RULE;
    }

    if (isOffTable(d.next[CUE_BALL])) {
        const auto& start = ShotTable::config().ball_positions;
        TablePoint spot = start.empty() ? TablePoint{0, 0} : TablePoint{start[0].x, start[0].y};
        d.next[CUE_BALL] = ShotTable::nearestValidCueBallPosition(d.next, spot, false);
    }
    return d;
}

std::vector<int> EightBallRules::rewardedBalls(const Turn& turn, const ShotResult& shot) {
    std::vector<int> rewarded;
    BallLayout balls = turn.balls;
    for (int ball : shot.pocketed) {
        if (ball <= 0 || ball >= BALL_COUNT) continue;
        // Marked down before the test, so order matters: with 5 the last solid, potting 5 then 8
        // rewards both, but 8 then 5 rewards just the 5.
        balls[ball] = {OFF_TABLE, OFF_TABLE};
        if (isCorrectBall(balls, turn.shooterGroup, ball)) rewarded.push_back(ball);
    }
    return rewarded;
}

}  // namespace server
