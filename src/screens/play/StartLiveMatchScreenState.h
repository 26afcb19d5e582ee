#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The queue for a live opponent.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class StartLiveMatchScreenState : public LeastFormState {
  public:
    static StartLiveMatchScreenState* getInstance();

  private:
    StartLiveMatchScreenState();
};

}  // namespace pool
