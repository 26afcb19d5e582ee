#pragma once

#include "screens/minigames/MiniGameCompetitionLeastForm.h"

namespace pool {

// The dialog of an entry video that could not be shown; back to the event's details.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class MiniGameCompetitionAdFailedScreenState : public MiniGameCompetitionLeastForm {
  public:
    static MiniGameCompetitionAdFailedScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    MiniGameCompetitionAdFailedScreenState();
};

}  // namespace pool
