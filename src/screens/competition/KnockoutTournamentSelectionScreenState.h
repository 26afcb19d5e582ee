#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The tournament cards.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class KnockoutTournamentSelectionScreenState : public LeastFormState {
  public:
    static KnockoutTournamentSelectionScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    KnockoutTournamentSelectionScreenState();
};

}  // namespace pool
