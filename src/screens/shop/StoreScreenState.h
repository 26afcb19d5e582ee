#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The store hub.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class StoreScreenState : public LeastFormState {
  public:
    static StoreScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    StoreScreenState();
};

}  // namespace pool
