#pragma once

#include <string>

#include "screens/LayoutDialog.h"

namespace pool {

// The end-of-season result over the league screen (dialog layer "league_complete_popup"): the
// player's final rank, points, reward and whether the division goes up, down or stays. Building
// it marks the season's result as shown. GUI thread.
class LeagueResultPopUpScreen : public LayoutDialog {
  public:
    static constexpr const char* DIALOG_LAYER = "league_complete_popup";
    static constexpr const char* PROMOTED_SOUND = "season_promoted_pop_up.mp3";

    static LeagueResultPopUpScreen* create();

    // Loads asynchronously with the avatar sheet, as a dialog over the current screen.
    void open();
    void display() override;

  private:
    LeagueResultPopUpScreen() : LayoutDialog(DIALOG_LAYER, DIALOG_LAYER) {}
};

}  // namespace pool
