#pragma once

#include "screens/social/PlayerStatsScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The player's profile, opened from the main menu: every show asks the server for fresh
// statistics (and, for a player in a division, the season's conference), which the view shows as
// they come. Back to the main menu through the prompt chain; on to the achievements. GUI thread.
class PlayerStatsScreenState : public ScreenController<PlayerStatsScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* ACHIEVEMENTS_BUTTON = "btn_framed_blue";

    static PlayerStatsScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

  private:
    PlayerStatsScreenState() : ScreenController(Reshow::ENABLED) {}
};

}  // namespace pool
