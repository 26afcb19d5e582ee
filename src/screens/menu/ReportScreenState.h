#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// Refreshes achievements and matches, then opens the level-up dialog or the main menu.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class ReportScreenState : public LeastFormState {
  public:
    static ReportScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    ReportScreenState();
};

}  // namespace pool
