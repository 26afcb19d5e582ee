#pragma once

#include "screens/start/UpdateRequiredScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// Registered as "update_required": shown when this version of the application is too old. Its
// one button opens the application's page in the store; nothing leads back into the game.
// GUI thread.
class UpdateRequiredScreenState : public ScreenController<UpdateRequiredScreen> {
  public:
    static UpdateRequiredScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;

  private:
    UpdateRequiredScreenState() : ScreenController(Reshow::ENABLED) {}
};

}  // namespace pool
