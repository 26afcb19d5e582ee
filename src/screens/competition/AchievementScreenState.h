#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The achievement list.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class AchievementScreenState : public LeastFormState {
  public:
    static AchievementScreenState* getInstance();

  private:
    AchievementScreenState();
};

}  // namespace pool
