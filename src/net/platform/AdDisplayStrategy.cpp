/*
 * Refills the daily free matches lazily, when the count is read, with no timer.
 */
#include "net/platform/AdDisplayStrategy.h"

#include <ctime>

#include "core/ConfigStore.h"

namespace pool {

namespace {
constexpr long SECONDS_PER_DAY = 86400;
}

int AdDisplayStrategy::getRemainingFreeGameCount() {
    const long now = static_cast<long>(std::time(nullptr));
    // Compares day numbers, not elapsed time: stored 86399 and now 86400 give days 0 and 1, so one
    // second can refill.
    if (now / SECONDS_PER_DAY > getConfigLong(LAST_GET_FREE_GAME_TIME, 0) / SECONDS_PER_DAY) {
        setConfigInt(REMAINING_FREE_GAME_COUNT, FREE_GAMES_PER_DAY, true);
        setConfigLong(LAST_GET_FREE_GAME_TIME, now, true);
    }
    return getConfigInt(REMAINING_FREE_GAME_COUNT, 0);
}

}  // namespace pool
