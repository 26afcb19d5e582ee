#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The table of a match in which it is the opponent's turn.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class MatchStatsScreenState : public LeastFormState {
  public:
    static MatchStatsScreenState* getInstance();

  private:
    MatchStatsScreenState();
};

}  // namespace pool
