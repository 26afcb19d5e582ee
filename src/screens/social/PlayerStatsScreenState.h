#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The player's statistics.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class PlayerStatsScreenState : public LeastFormState {
  public:
    static PlayerStatsScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    PlayerStatsScreenState();
};

}  // namespace pool
