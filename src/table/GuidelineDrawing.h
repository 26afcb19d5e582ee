#pragma once

#include <chipmunk/chipmunk.h>

#include <functional>

#include "table/GuidelineGeometry.h"

namespace pool {

class Ball;
class Match;

// A straight line drawn from its near end `from` towards `to`, `length` display points long.
struct GuidelineBar {
    bool shown = false;
    cpVect from{0, 0}, to{0, 0};
    float length = 0;
    float width = 0;
};

// A ball's path: a plain bar from `start` to `end` when `slope` is 0, else a cone of radius
// `length` around the ball at `anchor`, opened by `slope` on each side. Rotated as a bar from
// `start` to `end`; red with the cross at the first ghost when the ball is the wrong one.
struct GuidelineFan {
    bool shown = false;
    cpVect anchor{0, 0}, start{0, 0}, end{0, 0};
    double slope = 0;
    float length = 0;
    float width = 0;
    bool wrongBall = false;
};

struct GuidelineGhost {
    bool shown = false;
    bool solid = true;
    cpVect pos{0, 0};
};

// What one guideline draws for one aim, in table units (lengths in display points). The kinds
// compute it here and only place their nodes from it, so the lines can be checked without a view.
struct GuidelineDrawing {
    GuidelineBar cuePath;
    GuidelineBar firstObjectPath;  // two-ball: the first ball's way to the second ghost
    GuidelineBar deflection;       // rebound: also the rebound line at full power
    GuidelineFan objectPath;       // the last ball's path
    GuidelineFan rebound;
    GuidelineGhost ghost, dottedGhost, secondGhost, secondDottedGhost;
    bool cross = false;
    cpVect crossPos{0, 0};
    Ball* firstBall = nullptr;
    Ball* secondBall = nullptr;
};

// The inputs of a draw besides the match and the aim.
struct GuidelineAim {
    int type = -100;
    int length = 0;                         // the cue's guideline length
    std::function<float(double)> spread;    // the cue's spread for a cut angle; null: none
    float displayScale = 1;
    double force = 0;                       // the force chosen on the power bar (rebound only)
};

// The strongest cues' full power: at exactly this force the rebound is a plain line; the softer
// the shot, the wider its cone.
constexpr double GUIDELINE_FULL_FORCE = 2500;

// The rebound's direction off a cushion segment: a horizontal one mirrors y, a vertical one x,
// a slanted one reverses both.
cpVect reflectGuideline(cpVect direction, const TableEdge& edge);

GuidelineDrawing computeGuidelineDrawing(const Match* match, cpVect direction, const GuidelineAim& aim);

}  // namespace pool
