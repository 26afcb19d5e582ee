#pragma once

#include "screens/competition/LeagueResultPopUpScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The season result pop-up's controller: shows the dialog over the league screen, goes to the
// previous season or back to the state stored by its opener. GUI thread.
class LeagueResultPopUpScreenState : public DialogController<LeagueResultPopUpScreen> {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* PREVIOUS_BUTTON = "btn_framed_blue";

    static LeagueResultPopUpScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;

  private:
    LeagueResultPopUpScreenState() = default;

    // The stored state, else the league screen.
    ScreenState* closedTo() override;
};

}  // namespace pool
