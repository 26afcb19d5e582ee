#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// Starting a match with a player found by user name or e-mail.
// For now a plain view with its way out (back to the start-game menu); its own screen comes
// later. GUI thread.
class StartMatchWithFriendScreenState : public LeastFormState {
  public:
    static StartMatchWithFriendScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    StartMatchWithFriendScreenState();
};

}  // namespace pool
