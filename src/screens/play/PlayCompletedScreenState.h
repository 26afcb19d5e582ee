#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The table after the player's turn, waiting for the opponent.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class PlayCompletedScreenState : public LeastFormState {
  public:
    static PlayCompletedScreenState* getInstance();

    // The match is refreshed from the server when the screen is next shown.
    void setShouldUpdateMatch() { shouldUpdateMatch_ = true; }
    bool shouldUpdateMatch() const { return shouldUpdateMatch_; }

  private:
    PlayCompletedScreenState();

    bool shouldUpdateMatch_ = false;
};

}  // namespace pool
