#pragma once

#include "screens/competition/LevelUpDialog.h"
#include "ui/ScreenController.h"

namespace pool {

// The level-up dialog over the screen of the state it returns to (its previous state, set by
// whoever opens it). Closing it, or leaving for the league information, records the current
// experience as seen, so the dialog shows once per rise. GUI thread.
class LevelUpDialogScreenState : public DialogController<LevelUpDialog> {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* LEAGUE_BUTTON = "btn_framed_blue";

    static LevelUpDialogScreenState* getInstance();

    // Over the main menu or the achievements at once; over any other screen once the return
    // state has shown its own.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Shows the dialog again over the current screen, or builds it.
    void showDialog() { openDialog(); }

  private:
    LevelUpDialogScreenState() = default;

    // Closing records the experience as seen; then the return state.
    ScreenState* closedTo() override;
    // The previous state; the main menu when none was set.
    ScreenState* getReturnState() const;
    static void recordViewedXp();
};

}  // namespace pool
