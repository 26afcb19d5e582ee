#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The list of recent opponents to play again.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class RematchScreenState : public LeastFormState {
  public:
    static RematchScreenState* getInstance();

  private:
    RematchScreenState();
};

}  // namespace pool
