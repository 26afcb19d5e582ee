#pragma once

#include "core/ScreenState.h"

namespace pool {

// The first controller after start-up: registers the named system states and shows the splash
// view. The counted start-up steps and the routing to the first screen come with the start-up
// sequence; for now it waits for the server's "server_up" and does nothing more. GUI thread.
class SplashScreenState : public ScreenState {
  public:
    static SplashScreenState* getInstance();

    ScreenState* show() override;
    // Runs once per entry, on "server_up".
    void initialise();

    static void resetForTests();

  private:
    SplashScreenState() = default;
};

}  // namespace pool
