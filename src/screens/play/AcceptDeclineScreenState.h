#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The answer to another player's invitation.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class AcceptDeclineScreenState : public LeastFormState {
  public:
    static AcceptDeclineScreenState* getInstance();

  private:
    AcceptDeclineScreenState();
};

}  // namespace pool
