#include "physics/ReboundTable.h"

namespace pool {

int ReboundTable::zoneOf(double x, double y, const GameConfig& config) {
    for (size_t i = 0; i < ZONE_POCKETS.size(); ++i) {
        const size_t index = static_cast<size_t>(ZONE_POCKETS[i]);
        if (index >= config.pockets.size())
            continue;
        const double dx = x - config.pockets[index].x;
        const double dy = y - config.pockets[index].y;
        // Squared, so that a ball exactly on the radius counts whatever the rounding of a root.
        if (dx * dx + dy * dy <= POCKET_ZONE_RADIUS * POCKET_ZONE_RADIUS)
            return FIRST_POCKET_ZONE + static_cast<int>(i);
    }
    for (int k = 0; k < SECTION_COUNT; ++k)
        if (x >= SECTION_BOUNDARIES[static_cast<size_t>(k)] && x <= SECTION_BOUNDARIES[static_cast<size_t>(k) + 1])
            return k;
    return NO_ZONE;
}

}  // namespace pool
