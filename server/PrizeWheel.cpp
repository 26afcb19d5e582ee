#include "server/PrizeWheel.h"

#include "physics/WheelSectors.h"

namespace server {

// The wheel shows a credit sector by its coins alone (and lists every credit sector's coins beside
// it), so its credit prizes are coins.
const std::vector<MiniGamePrize>& PrizeWheel::prizes() {
    static const std::vector<MiniGamePrize> list = {
        {0, 0, {100, 0, 0}},  {1, 1, {2, 0, 0}},   {2, 0, {250, 0, 0}}, {3, 0, {200, 0, 0}},
        {4, 0, {50, 0, 0}},   {5, 3, {0, 1}},      {6, 0, {500, 0, 0}}, {7, 1, {0, 2, 0}},
        {8, 0, {150, 0, 0}},  {9, 0, {750, 0, 0}}, {10, 0, {1000, 0, 0}}, {11, 1, {0, 0, 2}},
    };
    return list;
}

const MiniGamePrize& PrizeWheel::prizeAt(long long position) {
    return prizes()[static_cast<size_t>(pool::WheelSectors::sectorOf(position))];
}

}  // namespace server
