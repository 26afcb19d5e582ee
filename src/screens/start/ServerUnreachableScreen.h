#pragma once

#include "screens/start/ConnectionScreen.h"

namespace pool {

// The message that the game server does not answer, with the reconnect button. GUI thread.
class ServerUnreachableScreen : public ConnectionScreen {
  public:
    static constexpr const char* SCREEN_NAME = "server_unreachable";

    static ServerUnreachableScreen* create() { return make<ServerUnreachableScreen>(); }
    std::string getScreenName() const override { return SCREEN_NAME; }

  private:
    friend class ConnectionScreen;
    ServerUnreachableScreen() : ConnectionScreen(SCREEN_NAME) {}
};

}  // namespace pool
