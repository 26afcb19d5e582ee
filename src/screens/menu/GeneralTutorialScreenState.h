#pragma once

#include "screens/menu/GeneralTutorialScreen.h"
#include "screens/menu/TutorialScreenState.h"

namespace pool {

// The gameplay tutorial's controller: due once for a new player (the start-up and account
// controllers send the player here after signing in), and opened from the tutorial list, which
// stores itself as the controller to return to. Finishing it tells the server once, while the
// tutorial's achievement has no progress. GUI thread.
class GeneralTutorialScreenState
    : public TutorialScreenState<GeneralTutorialScreen, GeneralTutorialStatus::PLACE> {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay_tutorial";
    static constexpr const char* CONTENT = "normal";

    static GeneralTutorialScreenState* getInstance();
    // Whether the tutorial is due on the first run: not yet shown, and its achievement known,
    // neither completed nor waiting to be claimed.
    static bool shouldShow();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;
    void tutorialFinished() override;

  private:
    GeneralTutorialScreenState() = default;

    // The stored return controller, else the report step into the menu.
    static ScreenState* leave();
};

}  // namespace pool
