#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The player's own turn of a turn-based match.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class PlayScreenState : public LeastFormState {
  public:
    static PlayScreenState* getInstance();

  private:
    PlayScreenState();
};

}  // namespace pool
