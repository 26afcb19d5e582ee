#pragma once

#include "screens/start/ServerDownScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// Registered as "server_down": shown while the game server is in maintenance. While it is current
// the server's status events do not switch screens. Its reconnect checks the status document,
// then asks the server itself ("health"), and runs the whole start-up again once both answer;
// every failure, also one the server client hands to its own status check, ends the wait with
// "msg_network_reconnect_failed". GUI thread.
class ServerDownScreenState : public ScreenController<ServerDownScreen> {
  public:
    static constexpr const char* RECONNECTING_TEXT = "msg_network_recnonect_server";
    static constexpr const char* RECONNECT_FAILED_TEXT = "msg_network_reconnect_failed";
    static constexpr const char* RECONNECT_SUCCEEDED_TEXT = "msg_network_reconnect_succeeded";
    static constexpr const char* HEALTH_PATH = "health";
    static constexpr float MESSAGE_SECONDS = 3.0f;

    static ServerDownScreenState* getInstance();

    // Builds the view unless it is up (a new visit then); a new failure report while it is
    // current says that the reconnect failed.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Called on "version_valid": reconnects.
    void didEnterForeground() override;

    void reconnect();
    void reconnectCompletionWeb();
    void reconnectCompletionWebFailed();
    void reconnectCompletionGame(WebResponse* response);

  private:
    ServerDownScreenState() = default;

    void stopListeningToStatus();
};

}  // namespace pool
