#pragma once

#include "screens/menu/SpinTutorialScreen.h"
#include "screens/menu/TutorialScreenState.h"

namespace pool {

// The spin tutorial's controller, opened from the tutorial list, which stores itself as the
// controller to return to; every way out leads there. Finishing it tells the server once, while
// the spin achievement has no progress. GUI thread.
class SpinTutorialScreenState : public TutorialScreenState<SpinTutorialScreen, SpinTutorialStatus::SIDE_OPEN> {
  public:
    static constexpr const char* CONTENT = "spin";

    static SpinTutorialScreenState* getInstance();

  private:
    SpinTutorialScreenState();

    // The stored return controller, else the main menu through the prompt chain.
    ScreenState* leave() const override;
};

}  // namespace pool
