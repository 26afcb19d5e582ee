#pragma once

#include "screens/start/ConnectionScreen.h"

namespace pool {

// The message that the device has no connection, with the reconnect button. GUI thread.
class NetworkDownScreen : public ConnectionScreen {
  public:
    static constexpr const char* SCREEN_NAME = "disconnected";

    static NetworkDownScreen* create() { return make<NetworkDownScreen>(); }
    std::string getScreenName() const override { return SCREEN_NAME; }

  private:
    friend class ConnectionScreen;
    NetworkDownScreen() : ConnectionScreen(SCREEN_NAME) {}
};

}  // namespace pool
