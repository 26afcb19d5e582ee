#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The level-up dialog over the screen of the state it returns to (its previous state, set by
// whoever opens it). Closing it, or leaving for the league information, records the current
// experience as seen, so the dialog shows once per rise. GUI thread.
class LevelUpDialogScreenState : public ScreenState {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* LEAGUE_BUTTON = "btn_framed_blue";

    static LevelUpDialogScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* back() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Shows the dialog again over the current screen, or builds it.
    void showDialog();

  private:
    LevelUpDialogScreenState() = default;

    // The previous state; the main menu when none was set.
    ScreenState* getReturnState() const;
    static void recordViewedXp();
};

}  // namespace pool
