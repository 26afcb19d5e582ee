#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// Starting a match with a favourite.
// For now a plain view with its way out (back to the start-game menu); its own screen comes
// later. GUI thread.
class StartMatchWithWhitelistScreenState : public LeastFormState {
  public:
    static StartMatchWithWhitelistScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    StartMatchWithWhitelistScreenState();
};

}  // namespace pool
