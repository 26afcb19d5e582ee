#pragma once

#include "screens/minigames/MiniGameCompetitionLeastForm.h"

namespace pool {

// An event run on its table against the clock, entered from the event's details; the way out leads
// to the event list, as giving a run up does.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class ClearTableScreenState : public MiniGameCompetitionLeastForm {
  public:
    static ClearTableScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    ClearTableScreenState();
};

}  // namespace pool
