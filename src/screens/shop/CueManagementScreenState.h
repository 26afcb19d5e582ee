#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The cue collection; returns to the stored return state.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class CueManagementScreenState : public LeastFormState {
  public:
    static CueManagementScreenState* getInstance();

  protected:
    CueManagementScreenState();
    ScreenState* leadOn() override;
};

}  // namespace pool
