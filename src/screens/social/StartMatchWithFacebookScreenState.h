#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// Starting a match with a social-network friend.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class StartMatchWithFacebookScreenState : public LeastFormState {
  public:
    static StartMatchWithFacebookScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    StartMatchWithFacebookScreenState();
};

}  // namespace pool
