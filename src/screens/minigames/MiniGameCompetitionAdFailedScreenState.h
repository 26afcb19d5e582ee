#pragma once

#include "engine/base/Ref.h"
#include "screens/minigames/HeldMiniGameCompetition.h"
#include "screens/minigames/MiniGameCompetitionAdFailedScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The paid entry when no entry video could be shown: the dialog MiniGameCompetitionAdFailedScreen
// over the event's details, which enters the event for the coins of the entry count, sends a
// player short of them to the not-enough-credits dialog, or closes back to the details. It holds
// its event, so a fetch meanwhile cannot release it. GUI thread.
class MiniGameCompetitionAdFailedScreenState : public DialogController<MiniGameCompetitionAdFailedScreen>,
                                               public HeldMiniGameCompetition {
  public:
    static MiniGameCompetitionAdFailedScreenState* getInstance();


    // Over the current screen's dialogs gone; a new dialog shows the price.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;

    ScreenState* buy();
    // The coin price of the paid entry at the event's entry count.
    int getPrice() const;

  private:
    MiniGameCompetitionAdFailedScreenState() = default;

    // The event's details.
    ScreenState* closedTo() override;

};

}  // namespace pool
