#pragma once

#include "core/ScreenState.h"

namespace pool {

// Registered as "update_required": shown when this version of the application is too old.
// Nothing leads back into the game. Its store button comes with the update-required screen.
// GUI thread.
class UpdateRequiredScreenState : public ScreenState {
  public:
    static UpdateRequiredScreenState* getInstance();

    ScreenState* show() override;

    static void resetForTests();

  private:
    UpdateRequiredScreenState() = default;
};

}  // namespace pool
