#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The avatar shop; returns to the controller that opened it (its previous state).
// For now a plain view with its way out; its own screen comes later. GUI thread.
class AvatarScreenState : public LeastFormState {
  public:
    static AvatarScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    AvatarScreenState();
};

}  // namespace pool
