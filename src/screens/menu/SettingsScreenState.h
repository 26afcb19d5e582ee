#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The settings menu.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class SettingsScreenState : public LeastFormState {
  public:
    static SettingsScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    SettingsScreenState();
};

}  // namespace pool
