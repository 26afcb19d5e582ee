#pragma once

#include <array>

#include "physics/GameConfig.h"

namespace pool {

// The skill shot's table, shared by the device that shows the shot and the server that judges
// it: where the cue ball starts and which prize zone a cue ball lies in. Positions in table
// units of the playing table (cloth from 100 to 2100 along x, the right cushion at the far end).
struct ReboundTable {
    // The x bounds of the six sections, left to right; section k spans bound k to bound k + 1,
    // both included, so a ball on a shared bound belongs to the lower section. Narrow far from
    // the right cushion, where a rebound is hardest to stop.
    static constexpr std::array<double, 7> SECTION_BOUNDARIES = {100, 220, 400, 600, 950, 1400, 2100};
    static constexpr int SECTION_COUNT = 6;
    // The surroundings of the two corner pockets at the far (left) end, tested before the
    // sections: zone 6 round the top-left pocket, zone 7 round the bottom-left one.
    static constexpr double POCKET_ZONE_RADIUS = 165;
    static constexpr int FIRST_POCKET_ZONE = 6;
    static constexpr std::array<int, 2> ZONE_POCKETS = {5, 0};
    static constexpr int ZONE_COUNT = 8;
    static constexpr int NO_ZONE = -1;
    // Where the cue ball stands before the shot.
    static constexpr double CUE_BALL_X = 500;
    static constexpr double CUE_BALL_Y = 600;

    // The zone of a cue ball at (x, y): a pocket zone when within the radius of its pocket's
    // centre (zone 6 first), else the section by x; NO_ZONE outside every section and away from
    // both pockets, or when the table lacks the pockets.
    static int zoneOf(double x, double y, const GameConfig& config);
};

}  // namespace pool
