#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The replay of a match's last shot.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class ReplayLastMoveScreenState : public LeastFormState {
  public:
    static ReplayLastMoveScreenState* getInstance();

  private:
    ReplayLastMoveScreenState();
};

}  // namespace pool
