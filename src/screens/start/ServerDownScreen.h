#pragma once

#include "screens/start/ConnectionScreen.h"

namespace pool {

// The message that the game server is in maintenance, with the reconnect button. GUI thread.
class ServerDownScreen : public ConnectionScreen {
  public:
    static constexpr const char* SCREEN_NAME = "server_down";

    static ServerDownScreen* create() { return make<ServerDownScreen>(); }
    std::string getScreenName() const override { return SCREEN_NAME; }

  private:
    friend class ConnectionScreen;
    ServerDownScreen() : ConnectionScreen(SCREEN_NAME) {}
};

}  // namespace pool
