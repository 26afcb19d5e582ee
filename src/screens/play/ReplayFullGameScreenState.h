#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The replay of a whole match.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class ReplayFullGameScreenState : public LeastFormState {
  public:
    static ReplayFullGameScreenState* getInstance();

  private:
    ReplayFullGameScreenState();
};

}  // namespace pool
