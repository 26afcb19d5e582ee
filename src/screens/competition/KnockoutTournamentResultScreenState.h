#pragma once

#include "screens/competition/KnockoutTournamentResultScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The tournament result dialog's controller: shown over the ladder (built first when another
// screen is current). Its close button and the back key return to the ladder; its continue button
// leaves the finished tournament for the tournament cards. GUI thread.
class KnockoutTournamentResultScreenState : public DialogController<KnockoutTournamentResultScreen> {
  public:
    static constexpr const char* CONTINUE_BUTTON = "btn_framed_blue_wide";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";

    static KnockoutTournamentResultScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;

  private:
    KnockoutTournamentResultScreenState() = default;

    void showBeneath() override;
    // The ladder, where the statistics poll goes on.
    ScreenState* closedTo() override;
};

}  // namespace pool
