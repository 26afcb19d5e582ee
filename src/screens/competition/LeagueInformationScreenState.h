#pragma once

#include "screens/competition/LeagueInformationScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// How the league works: makes the league information view, which asks for the division rewards
// once per new view, and leads to the coin and gem shops from its plus buttons. Back to the
// stored state (the main menu, the league screen or the level-up dialog's way on). GUI thread.
class LeagueInformationScreenState : public ScreenController<LeagueInformationScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* COINS_PLUS = "btn_framed_blue_plus_1";
    static constexpr const char* GEMS_PLUS = "btn_framed_blue_plus_2";

    static LeagueInformationScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

  private:
    LeagueInformationScreenState() : ScreenController(Reshow::ENABLED) {}

    // The rewards only add a line: the screen is usable while they are asked for.
    void viewLoaded() override;
};

}  // namespace pool
