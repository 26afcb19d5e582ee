#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The list of timed events.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class MiniGameCompetitionSelectionScreenState : public LeastFormState {
  public:
    static MiniGameCompetitionSelectionScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    MiniGameCompetitionSelectionScreenState();
};

}  // namespace pool
