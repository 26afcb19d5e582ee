#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The level-up dialog, shown over its previous state.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class LevelUpDialogScreenState : public LeastFormState {
  public:
    static LevelUpDialogScreenState* getInstance();

  private:
    LevelUpDialogScreenState();
};

}  // namespace pool
