#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The season result pop-up's controller: shows the dialog over the league screen, goes to the
// previous season or back to the state stored by its opener. GUI thread.
class LeagueResultPopUpScreenState : public ScreenState {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* PREVIOUS_BUTTON = "btn_framed_blue";

    static LeagueResultPopUpScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

  private:
    LeagueResultPopUpScreenState() = default;
};

}  // namespace pool
