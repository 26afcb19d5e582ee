#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The gameplay tutorial for a new player.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class GeneralTutorialScreenState : public LeastFormState {
  public:
    static GeneralTutorialScreenState* getInstance();
    // Whether a new player is sent through the tutorial; false until the tutorial is built.
    static bool shouldShow();

  protected:
    ScreenState* leadOn() override;

  private:
    GeneralTutorialScreenState();
};

}  // namespace pool
