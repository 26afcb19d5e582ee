#pragma once

#include "screens/minigames/MiniGameSelectionScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The mini-game choice's controller: the skill shot's and the prize wheel's buttons open their
// games; back leads to the main menu through its prompt chain. A view already shown is only
// enabled again. GUI thread.
class MiniGameSelectionScreenState : public ScreenController<MiniGameSelectionScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* SKILL_SHOT_BUTTON = "btn_skill_shot";
    static constexpr const char* PRIZE_WHEEL_BUTTON = "btn_prize_wheel";

    static MiniGameSelectionScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

  private:
    MiniGameSelectionScreenState() : ScreenController(Reshow::ENABLED) {}
};

}  // namespace pool
