#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The confirmation before a match is given up.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class ForfeitScreenState : public LeastFormState {
  public:
    static ForfeitScreenState* getInstance();

  private:
    ForfeitScreenState();
};

}  // namespace pool
