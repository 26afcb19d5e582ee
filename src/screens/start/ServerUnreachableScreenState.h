#pragma once

#include "core/ScreenState.h"

namespace pool {

// Registered as "server_unreachable": shown while the game server does not answer. It keeps the
// standard listeners, so a new failure report while it is current says that the reconnect failed.
// Its reconnect comes with the server-unreachable screen. GUI thread.
class ServerUnreachableScreenState : public ScreenState {
  public:
    static ServerUnreachableScreenState* getInstance();

    ScreenState* show() override;

    static void resetForTests();

  private:
    ServerUnreachableScreenState() = default;
};

}  // namespace pool
