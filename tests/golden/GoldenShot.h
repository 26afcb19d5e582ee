#pragma once

#include <chipmunk/chipmunk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "physics/Engine.h"
#include "physics/GameConfig.h"

namespace golden {

// One shot on the reference table: the strike and, when `balls` is not empty, the layout (all
// other object balls start off the table); otherwise the full rack.
struct Shot {
    std::string name;
    cpVect force{0, 0};
    double spinRadius = 0;
    double spinAngle = 0;
    cpVect cuePos{0, 0};
    std::vector<std::pair<int, cpVect>> balls;
    // Ball in hand: the cue ball is placed through the engine's nearest valid position first.
    bool inHand = false;
    bool breaking = false;
    double maxSpin = 1;
    double cueAngle = 0;
};

struct Outcome {
    std::vector<cpVect> positions;  // by ball number, (-12345, -12345) for pocketed ones
    std::vector<int> pocketed;
    int contact = -1;
    int cushions = 0;
    int subSteps = 0;
    uint64_t hash = 0;
    cpVect placed{0, 0};  // where the cue ball stood when struck
};

// The reference table's configuration, recalibrated once; lives for the process.
pool::GameConfig* referenceConfig();
// The start positions of the full rack.
std::vector<cpVect> rackPositions();

// Builds the table, strikes and steps with frames from `nextFrame` until the engine is done
// (or a minute of table time has passed).
Outcome runShot(const Shot& shot, const std::function<float()>& nextFrame);
Outcome runShot(const Shot& shot);

// A 64-bit FNV-1a over the bits of every ball's position, velocities, spin, orientation and
// pocketing properties.
uint64_t hashState(const pool::Engine& engine);

// The shots of the golden suite.
const std::vector<Shot>& goldenShots();

}  // namespace golden
