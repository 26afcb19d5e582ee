#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The offline practice table, opened from the tutorial list.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class PracticePlayScreenState : public LeastFormState {
  public:
    static PracticePlayScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    PracticePlayScreenState();
};

}  // namespace pool
