#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The previous season screen's controller: fetches the season that ended last for a new view
// and draws it when the reply is in; a player without a previous season sees the frame only.
// Back to the league screen. GUI thread.
class PreviousLeagueScreenState : public ScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";

    static PreviousLeagueScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    static void updateLeague();
    void screenShown();
    void updateLeagueCompletion();

  private:
    PreviousLeagueScreenState() = default;
};

}  // namespace pool
