#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The prize wheel.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class WheelScreenState : public LeastFormState {
  public:
    static constexpr const char* SCREEN_NAME = "wheel";

    static WheelScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    WheelScreenState();
};

}  // namespace pool
