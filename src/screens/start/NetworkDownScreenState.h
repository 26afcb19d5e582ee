#pragma once

#include "screens/start/NetworkDownScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// Registered as "network_down": while the device has no connection it keeps the player's screen
// under a wait dialog for 3.0 s, then shows the "disconnected" view with its reconnect button,
// and goes back where the player was once the connection returns (through the refresh when a
// live match was running). The state to return to is used once and then cleared. GUI thread.
class NetworkDownScreenState : public ScreenController<NetworkDownScreen> {
  public:
    static constexpr float SHOW_SCREEN_SECONDS = 3.0f;
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr const char* RECONNECT_TEXT = "msg_network_reconnect";

    static NetworkDownScreenState* getInstance();

    // The wait dialog on the view shown now, and the view check every SHOW_SCREEN_SECONDS.
    ScreenState* show() override;
    // The "disconnected" view unless it is shown.
    void showScreen(float delta);
    // The view at once, without dialog or timer (start-up without a connection); returns itself.
    ScreenState* showImmediate();
    void addCustomObservers() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Called on "version_valid": reconnects.
    void didEnterForeground() override;
    // Back when the connection is there; otherwise a short wait dialog and the screen stays.
    ScreenState* reconnect();
    // Back to where the player was; changes to it and returns it.
    ScreenState* hide();

  private:
    NetworkDownScreenState() = default;

    void viewLoaded() override;
};

}  // namespace pool
