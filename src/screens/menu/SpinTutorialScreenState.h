#pragma once

#include "ui/ScreenState.h"

namespace pool {

class SpinTutorialScreen;

// The spin tutorial's controller, opened from the tutorial list, which stores itself as the
// controller to return to; every way out leads there. Finishing it tells the server once, while
// the spin achievement has no progress. GUI thread.
class SpinTutorialScreenState : public ScreenState {
  public:
    static constexpr const char* COMPLETION_EVENT = "af_tutorial_completion";
    static constexpr const char* CONTENT_KEY = "af_content_id";
    static constexpr const char* CONTENT = "spin";

    static SpinTutorialScreenState* getInstance();
    // The tutorial's view while it is the current screen, else null.
    static SpinTutorialScreen* getView();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;
    // Ends the tutorial ("tutorial_finished").
    void tutorialFinished();

  private:
    SpinTutorialScreenState() = default;

    // The stored return controller, else the main menu through the prompt chain.
    static ScreenState* leave();
};

}  // namespace pool
