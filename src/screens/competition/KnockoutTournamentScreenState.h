#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The knockout tournament ladder.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class KnockoutTournamentScreenState : public LeastFormState {
  public:
    static KnockoutTournamentScreenState* getInstance();
    // Polls the tournament's entrants and matches; start-up and the foreground refresh run the
    // first poll once the ladder is shown.
    void updateMatchStats(float delta);

  protected:
    ScreenState* leadOn() override;

  private:
    KnockoutTournamentScreenState();
};

}  // namespace pool
