#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The main menu.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class MainScreenState : public LeastFormState {
  public:
    static MainScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    MainScreenState();
};

}  // namespace pool
