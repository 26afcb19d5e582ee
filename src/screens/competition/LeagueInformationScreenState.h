#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// How the league works; the way out is the stored return state.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class LeagueInformationScreenState : public LeastFormState {
  public:
    static LeagueInformationScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    LeagueInformationScreenState();
};

}  // namespace pool
