#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The gem shop; the way out is the previous state its caller stores.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class GemShopScreenState : public LeastFormState {
  public:
    static GemShopScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    GemShopScreenState();
};

}  // namespace pool
