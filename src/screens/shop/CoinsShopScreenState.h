#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The coin shop; the way out is the previous state its caller stores.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class CoinsShopScreenState : public LeastFormState {
  public:
    static CoinsShopScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    CoinsShopScreenState();
};

}  // namespace pool
