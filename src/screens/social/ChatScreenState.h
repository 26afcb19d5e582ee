#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The chat of the current match; returns to its previous state.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class ChatScreenState : public LeastFormState {
  public:
    static ChatScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    ChatScreenState();
};

}  // namespace pool
