#pragma once

#include <array>
#include <vector>

#include "server/ShotTable.h"

namespace server {

// The eight-ball rules the server judges every shot by. Stateless; any thread.
class EightBallRules {
public:
    // Ball groups.
    static constexpr int OPEN = 0;
    static constexpr int SOLID = 1;
    static constexpr int STRIPE = 2;
    static constexpr int CUE_BALL = 0;
    static constexpr int BLACK_BALL = 8;

    // Foul types.
    static constexpr int NO_FOUL = 0;
    static constexpr int FOUL_CUE_BALL = 50001;
    static constexpr int FOUL_BLACK_BALL = 50002;
    static constexpr int FOUL_EDGE = 50003;
    static constexpr int FOUL_WRONG_BALL = 50005;
    // A turn given up on the clock: recorded, never played on the table.
    static constexpr int TURN_NOT_PLAYED = 1;

    // Rule ids of the match state.
    static constexpr int START_RULE = 1;
    static constexpr int BALL_IN_HAND_RULE = 2;
    static constexpr int NORMAL_PLAY_RULE = 3;
    static constexpr int COMPLETED_RULE = 4;

    // Where the table stands before a shot, from the shooter's side.
    struct Turn {
        BallLayout balls;
        bool breakShot = false;
        int shooterGroup = OPEN;
        int otherGroup = OPEN;
    };

    struct Decision {
        int foul = NO_FOUL;
        bool shooterContinues = false;
        bool gameOver = false;
        bool shooterWins = false;  // with gameOver
        bool groupsAssigned = false;
        int shooterGroup = OPEN;  // after the shot
        int otherGroup = OPEN;
        int nextRule = NORMAL_PLAY_RULE;
        // Where the next shot starts: the shot's end, with a pocketed cue ball back on the table.
        BallLayout next;
    };

    static bool belongsToGroup(int ball, int group);
    static int remaining(const BallLayout& balls, int group);
    // Whether `ball` is a ball the player of `group` may hit or pocket: the group's balls, and
    // the black once the group is cleared (on an open table, once either group is cleared).
    static bool isCorrectBall(const BallLayout& balls, int group, int ball);

    static Decision decide(const Turn& turn, const ShotResult& shot);

    // The two players' rows of potted balls (by side, each in potting order, the cue ball left
    // out), given each side's group: on an open table a ball stays under whoever potted it; once
    // the groups are set, each group's balls are under the group's owner, whoever potted them,
    // those potted on the open table too. The black stays under whoever potted it.
    static void listByGroup(std::array<std::vector<int>, 2>& rows, const std::array<int, 2>& groups);

    // The balls a shot pocketed legally for the shooter's rewards, checked as each one dropped:
    // the groups before the shot, the balls already down counted as down.
    static std::vector<int> rewardedBalls(const Turn& turn, const ShotResult& shot);
};

}  // namespace server
