#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The coin toss for the break.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class FlippingCoinScreenState : public LeastFormState {
  public:
    static FlippingCoinScreenState* getInstance();

  private:
    FlippingCoinScreenState();
};

}  // namespace pool
