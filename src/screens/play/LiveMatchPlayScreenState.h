#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The player's own turn of a live match.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class LiveMatchPlayScreenState : public LeastFormState {
  public:
    static LiveMatchPlayScreenState* getInstance();

  private:
    LiveMatchPlayScreenState();
};

}  // namespace pool
