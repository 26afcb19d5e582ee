#pragma once

#include <array>
#include <optional>
#include <vector>

#include "server/ShotTable.h"

namespace server {

// One prize of a mini game as the configuration answer lists it: its id, its reward type (0
// credits by credit type, 1 boosts by boost type, 3 tickets: the second value is the count) and
// its values.
struct MiniGamePrize {
    int id = 0;
    int rewardType = 0;
    std::vector<int> values;
};

// What one skill shot did on the server's table.
struct SkillShotResult {
    bool reachedRightEdge = false;  // the cue ball touched the right cushion
    bool cueBallPocketed = false;
    TablePoint rest;                // where the cue ball stopped (off the table when pocketed)
    bool settled = true;
};

// The skill shot judged on the server: the shot played on the same table and physics as the
// device plays it (the cue ball alone on the cloth), and the prize of where it came to rest.
class SkillShot {
public:
    // The answer "r" of a shot that won nothing, and of one that never reached the right cushion.
    static constexpr int NO_PRIZE = 50001;
    static constexpr int MISSED_RIGHT_EDGE = 60001;

    // The skill shot's prizes in the order the device shows them: the first for the two far
    // corners' surroundings, then one per section from the far end to the right cushion.
    static const std::vector<MiniGamePrize>& prizes();
    // Where the cue ball stands at the start.
    static TablePoint cueBall();

    static SkillShotResult play(const Strike& strike);
    // The prize the result wins, or nothing (the answer's NO_PRIZE or MISSED_RIGHT_EDGE).
    static std::optional<MiniGamePrize> prizeOf(const SkillShotResult& result);
    // The answer's "r" for the result.
    static int resultIdOf(const SkillShotResult& result);
};

}  // namespace server
