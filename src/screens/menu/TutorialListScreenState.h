#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The list of tutorials.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class TutorialListScreenState : public LeastFormState {
  public:
    static TutorialListScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    TutorialListScreenState();
};

}  // namespace pool
