#pragma once

#include "screens/competition/PreviousLeagueScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The previous season screen's controller: fetches the season that ended last for a new view
// and draws it when the reply is in; a player without a previous season sees the frame only.
// Back to the league screen. GUI thread.
class PreviousLeagueScreenState : public ScreenController<PreviousLeagueScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";

    static PreviousLeagueScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    static void updateLeague();
    void screenShown();
    void updateLeagueCompletion();

  private:
    PreviousLeagueScreenState() : ScreenController(Reshow::ENABLED) {}

    // A new view asks for the season each time it enters the scene.
    void initView(PreviousLeagueScreen* view) override;
    void viewShownAgain() override { screenShown(); }
};

}  // namespace pool
