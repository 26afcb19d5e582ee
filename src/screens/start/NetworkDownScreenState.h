#pragma once

#include "core/ScreenState.h"

namespace pool {

// Registered as "network_down": keeps the player's screen under a wait dialog while the device
// has no connection and goes back when "reconnected" arrives. The "disconnected" view and its
// reconnect button come with the network-down screen. GUI thread.
class NetworkDownScreenState : public ScreenState {
  public:
    static NetworkDownScreenState* getInstance();

    // Shows the wait dialog on the view shown now; returns itself.
    ScreenState* show() override;
    void addCustomObservers() override;
    // Back to the previous controller, or to the splash (the whole start-up) when none is stored.
    ScreenState* hide();

    static void resetForTests();

  private:
    NetworkDownScreenState() = default;
};

}  // namespace pool
