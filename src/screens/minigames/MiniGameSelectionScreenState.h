#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The choice of mini games.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class MiniGameSelectionScreenState : public LeastFormState {
  public:
    static MiniGameSelectionScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    MiniGameSelectionScreenState();
};

}  // namespace pool
