#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The result of a finished match.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class MatchOverScreenState : public LeastFormState {
  public:
    static MatchOverScreenState* getInstance();

  private:
    MatchOverScreenState();
};

}  // namespace pool
