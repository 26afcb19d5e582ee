#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The table after the player's turn, waiting for the opponent.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class PlayCompletedScreenState : public LeastFormState {
  public:
    static PlayCompletedScreenState* getInstance();

  private:
    PlayCompletedScreenState();
};

}  // namespace pool
