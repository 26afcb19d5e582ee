#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The full-screen ad after a match; then the stored return state.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class AdScreenState : public LeastFormState {
  public:
    static AdScreenState* getInstance();

  private:
    AdScreenState();
};

}  // namespace pool
