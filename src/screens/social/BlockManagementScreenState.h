#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The list of blocked players, opened from the general settings.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class BlockManagementScreenState : public LeastFormState {
  public:
    static BlockManagementScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    BlockManagementScreenState();
};

}  // namespace pool
