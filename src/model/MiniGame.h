#pragma once

namespace pool {

// The mini games' shared settings, as far as the main menu reads them; the games come later.
class MiniGame {
  public:
    // Day number (seconds since the epoch / 86400) of the last mini-game configuration request.
    static constexpr const char* LAST_ENTER_MINI_GAME_TIME = "last-enter-minigame-time";
};

}  // namespace pool
