#include "server/PrizeWheel.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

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

long long PrizeWheel::displacementTo(long long position, int sector, long long asked) {
    using pool::WheelSectors;
    const long long direction = asked < 0 ? -1 : 1;
    const long long wanted = position + asked;
    // The sector's degrees within a whole turn, then its copies one turn apart around the wanted
    // stop: the nearest spot of the nearest copy that lies the asked way from the position wins.
    const long long first = static_cast<long long>(WheelSectors::COUNT - 1 - sector) * WheelSectors::DEGREES;
    const long long turn = wanted - (((wanted % 360) + 360) % 360);
    std::optional<long long> best;
    for (long long k = -2; k <= 2; ++k) {
        long long low = turn + k * 360 + first, high = low + WheelSectors::DEGREES - 1;
        if (direction > 0) low = std::max(low, position + 1);
        else high = std::min(high, position - 1);
        if (low > high) continue;
        const long long stop = std::clamp(wanted, low, high);
        if (!best || std::llabs(stop - wanted) < std::llabs(*best - wanted)) best = stop;
    }
    return *best - position;
}

}  // namespace server
