#pragma once

#include "core/ScreenState.h"

namespace pool {

// The entry screen's controller (login, sign-up, guest), registered as "authentication_failure".
// For now it shows a placeholder "first_screen" view and announces it; the sign-in flows come with
// the entry screen. GUI thread.
class FirstScreenState : public ScreenState {
  public:
    static FirstScreenState* getInstance();

    // Returns itself; posts "state_change_completed" once its view is shown.
    ScreenState* show() override;

    static void resetForTests();

  private:
    FirstScreenState() = default;
};

}  // namespace pool
