#pragma once

#include "ui/ScreenState.h"

namespace pool {

// Registered as "update_required": shown when this version of the application is too old. Its
// one button opens the application's page in the store; nothing leads back into the game.
// GUI thread.
class UpdateRequiredScreenState : public ScreenState {
  public:
    static UpdateRequiredScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;

  private:
    UpdateRequiredScreenState() = default;
};

}  // namespace pool
