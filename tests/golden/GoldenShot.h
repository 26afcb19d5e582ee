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

// One shot on a table: the strike and, when `balls` is not empty, the layout (all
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
    double cueTravel = 0;  // the cue ball's path, summed over the frames
    // By ball number: whether the ball came within a few units of a cushion at a frame's end.
    std::vector<bool> railed;
};

// The reference table's configuration, recalibrated once; lives for the process.
pool::GameConfig* referenceConfig();
// The same for the table the game server sends.
pool::GameConfig* playingConfig();

// Builds the table, strikes and steps with frames from `nextFrame` until the engine is done
// (or a minute of table time has passed).
Outcome runShot(const Shot& shot, pool::GameConfig* table, const std::function<float()>& nextFrame);
Outcome runShot(const Shot& shot, pool::GameConfig* table = referenceConfig());

// A 64-bit FNV-1a over the bits of every ball's position, velocities, spin, orientation and
// pocketing properties.
uint64_t hashState(const pool::Engine& engine);

// The shots of the golden suite on the reference table.
const std::vector<Shot>& goldenShots();
// Those on the playing table: the same kinds of shot at the forces the cues give (1900 to 2500
// at full power), and full-power breaks and straight shots.
const std::vector<Shot>& playingShots();

}  // namespace golden
