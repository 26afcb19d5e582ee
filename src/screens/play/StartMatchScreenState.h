#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The start-game menu.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class StartMatchScreenState : public LeastFormState {
  public:
    static StartMatchScreenState* getInstance();

  private:
    StartMatchScreenState();
};

}  // namespace pool
