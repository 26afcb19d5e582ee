#pragma once

#include "core/ScreenState.h"

namespace pool {

// Registered as "server_down": shown while the game server is in maintenance. While it is current
// the server's status events do not switch screens. Its reconnect comes with the server-down
// screen. GUI thread.
class ServerDownScreenState : public ScreenState {
  public:
    static ServerDownScreenState* getInstance();

    ScreenState* show() override;

    static void resetForTests();

  private:
    ServerDownScreenState() = default;
};

}  // namespace pool
