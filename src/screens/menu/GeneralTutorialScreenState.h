#pragma once

#include "screens/menu/GeneralTutorialScreen.h"
#include "screens/menu/TutorialScreenState.h"

namespace pool {

// The gameplay tutorial's controller: due once for a new player (the start-up and account
// controllers send the player here after signing in), and opened from the tutorial list, which
// stores itself as the controller to return to. While it is due it cannot be skipped. Finishing
// it tells the server once, while the tutorial's achievement has no progress. GUI thread.
class GeneralTutorialScreenState
    : public TutorialScreenState<GeneralTutorialScreen, GeneralTutorialStatus::PLACE> {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay_tutorial";
    static constexpr const char* CONTENT = "normal";

    static GeneralTutorialScreenState* getInstance();
    // Whether the tutorial is due on the first run: not yet shown, and its achievement known,
    // neither completed nor waiting to be claimed.
    static bool shouldShow();

  private:
    GeneralTutorialScreenState();

    bool canLeave() const override { return !shouldShow(); }
    // The stored return controller, else the report step into the menu.
    ScreenState* leave() const override;
};

}  // namespace pool
