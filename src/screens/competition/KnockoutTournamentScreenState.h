#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The knockout tournament ladder.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class KnockoutTournamentScreenState : public LeastFormState {
  public:
    static KnockoutTournamentScreenState* getInstance();

  private:
    KnockoutTournamentScreenState();
};

}  // namespace pool
