#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The account settings: name, e-mail, password and the social-network link; back to the stored return state.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class AccountSettingsScreenState : public LeastFormState {
  public:
    static AccountSettingsScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    AccountSettingsScreenState();
};

}  // namespace pool
