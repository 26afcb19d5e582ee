#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The short step into the main menu controller, where the prompts, the foreground refresh, the
// network-down screen and the tutorials return: it makes sure the main menu is shown, starts the
// refreshes of achievements and matches that are due, and opens the level-up dialog when the
// player has levelled up, else the main menu. The back key does nothing. GUI thread.
class ReportScreenState : public ScreenState {
  public:
    static constexpr const char* MAIN_MENU_SCREEN = "main_menu";

    static ReportScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* back() override { return nullptr; }
    // Switches to the level-up dialog (returning to the main menu) or the main menu; returns it.
    ScreenState* showNextScreenState();

  private:
    ReportScreenState() = default;

    static void startDueRefreshes();
};

}  // namespace pool
