#pragma once

#include "screens/start/ServerUnreachableScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// Registered as "server_unreachable": shown while the game server does not answer. It keeps the
// standard listeners, so a new failure report while it is current says that the reconnect failed.
// Its reconnect asks the server itself ("health"); once it answers, the refresh runs at once (or
// the entry screen follows when nobody is signed in). GUI thread.
class ServerUnreachableScreenState : public ScreenController<ServerUnreachableScreen> {
  public:
    static constexpr const char* RECONNECTING_TEXT = "msg_network_reconnect_server";
    static constexpr const char* RECONNECT_FAILED_TEXT = "msg_network_reconnect_failed";
    static constexpr const char* HEALTH_PATH = "health";
    static constexpr float MESSAGE_SECONDS = 3.0f;

    static ServerUnreachableScreenState* getInstance();

    // Builds the view unless it is up (a new visit then); a new failure report while it is
    // current says that the reconnect failed.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;

    void reconnect();
    void reconnectCompletion(WebResponse* response);

  private:
    ServerUnreachableScreenState() = default;
};

}  // namespace pool
