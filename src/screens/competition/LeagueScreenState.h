#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The league season of the player's division.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class LeagueScreenState : public LeastFormState {
  public:
    static LeagueScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    LeagueScreenState();
};

}  // namespace pool
