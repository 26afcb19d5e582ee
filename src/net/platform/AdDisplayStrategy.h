#pragma once

namespace pool {

// What follows a match in the way of ads. So far only the daily free matches against the
// computer, kept in the configuration store. Any thread.
class AdDisplayStrategy {
  public:
    static constexpr const char* REMAINING_FREE_GAME_COUNT = "remaining_free_game_count";
    static constexpr const char* LAST_GET_FREE_GAME_TIME = "last_get_free_game_time";
    static constexpr int FREE_GAMES_PER_DAY = 2;

    // The free games left today; the first call of a new UTC day starts it again at
    // FREE_GAMES_PER_DAY.
    static int getRemainingFreeGameCount();
};

}  // namespace pool
