#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The match list, the usual home after a match.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class LeagueMatchesScreenState : public LeastFormState {
  public:
    static LeagueMatchesScreenState* getInstance();

    // Refreshes the match list from the match controller.
    void updateMatches();

  protected:
    ScreenState* leadOn() override;

  private:
    LeagueMatchesScreenState();
};

}  // namespace pool
