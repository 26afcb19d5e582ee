#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The replay of the opponent's last turn, before the player's own.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class ReplayOpponentScreenState : public LeastFormState {
  public:
    static ReplayOpponentScreenState* getInstance();

    // Shows the replay once its moves are in; for now at once.
    void showWhenReady();

  private:
    ReplayOpponentScreenState();
};

}  // namespace pool
