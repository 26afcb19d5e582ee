#pragma once

#include "ui/ScreenState.h"

namespace pool {

class GeneralTutorialScreen;

// The gameplay tutorial's controller: due once for a new player (the start-up and account
// controllers send the player here after signing in), and opened from the tutorial list, which
// stores itself as the controller to return to. Finishing it tells the server once, while the
// tutorial's achievement has no progress. GUI thread.
class GeneralTutorialScreenState : public ScreenState {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay_tutorial";
    static constexpr const char* HAS_SHOWN_KEY = "has_shown_tutorial";
    static constexpr const char* COMPLETE_PATH = "complete_tutorial";
    static constexpr const char* COMPLETION_EVENT = "af_tutorial_completion";
    static constexpr const char* CONTENT_KEY = "af_content_id";
    static constexpr const char* CONTENT = "normal";

    static GeneralTutorialScreenState* getInstance();
    // Whether the tutorial is due on the first run: not yet shown, and its achievement known,
    // neither completed nor waiting to be claimed.
    static bool shouldShow();
    // The tutorial's view while it is the current screen, else null.
    static GeneralTutorialScreen* getView();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;
    // Ends the tutorial ("tutorial_finished").
    void tutorialFinished();

  private:
    GeneralTutorialScreenState() = default;

    // The stored return controller, else the report step into the menu.
    static ScreenState* leave();
};

}  // namespace pool
