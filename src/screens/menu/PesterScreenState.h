#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// Builds the main menu and runs the prompt chain before the match list.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class PesterScreenState : public LeastFormState {
  public:
    static PesterScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    PesterScreenState();
};

}  // namespace pool
