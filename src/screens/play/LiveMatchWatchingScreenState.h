#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The opponent's turn of a live match, watched as it happens.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class LiveMatchWatchingScreenState : public LeastFormState {
  public:
    static LiveMatchWatchingScreenState* getInstance();

  private:
    LiveMatchWatchingScreenState();
};

}  // namespace pool
