#pragma once

#include <chipmunk/chipmunk.h>

#include <optional>

#include "physics/GameConfig.h"

namespace pool {

class Ball;
class Match;

// Where the aim first meets something: a ball, or the cushions.
struct GuidelineContact {
    // Where the cue ball stands at the contact; none when the walk along the aim finds no
    // position within the table's reach (nothing is drawn then).
    std::optional<cpVect> ghost;
    Ball* ball = nullptr;  // null for a cushion contact
};

// The searches every guideline kind draws from. All geometry is in doubles in table units on
// the match's configuration and the physics engine's current table; nothing here keeps state.
class GuidelineGeometry {
  public:
    // Guards divisions by a zero length.
    static constexpr double TINY = 2.2250738585072014e-308;
    // A cut within this of a right angle is a thin hit, drawn with the dotted ghost.
    static constexpr double THIN_CUT = 0.2617993877991494;

    // Where a ball moving from `start` along `direction` stands when its centre is two radii
    // from `ballPos`; not a number when the line misses the ball.
    static cpVect findBallGhostPos(cpVect start, cpVect direction, cpVect ballPos, double radius);
    // The last valid cue-ball position along the line beyond `area`'s boundary, in steps of
    // |v|. None when the walk reaches no invalid position within the table's diagonal (or the
    // direction has no length), so that a search never walks on without end.
    static std::optional<cpVect> findEdgeGhostPos(cpVect start, cpVect v, cpBB area);
    // The first ball that a ball at `from`'s position moving along `direction` would hit,
    // skipping the cue ball, `from` and pocketed balls; ties keep the lower ball number.
    static Ball* findClosestBall(const Match* match, const Ball* from, cpVect direction);
    // The cushion segment the line meets, or an all-zero edge when none matches.
    static TableEdge findClosestEdge(const Match* match, const Ball* from, cpVect direction);
    static bool isZeroEdge(const TableEdge& e);

    // The cue ball's first contact along the aim.
    static GuidelineContact findFirstContact(const Match* match, cpVect direction);

    static cpBB emptyArea(const GameConfig& config);
    // a / (|a| + TINY).
    static cpVect normalised(cpVect a);
    // The cut angle between a ball's path u and the hitting ball's approach from `from` to `ghost`.
    static double cutAngle(cpVect u, cpVect ghost, cpVect from);
    static bool isSolidCut(double cut);
    // The cue ball's way off the ghost: at right angles to u on the side of the aim.
    static cpVect deflection(cpVect direction, cpVect u);
};

}  // namespace pool
