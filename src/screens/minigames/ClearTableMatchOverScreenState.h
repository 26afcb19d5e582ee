#pragma once

#include "engine/base/Ref.h"
#include "screens/minigames/ClearTableMatchOverScreen.h"
#include "screens/minigames/HeldMiniGameCompetition.h"
#include "ui/ScreenController.h"

namespace pool {

// The result dialog of an event run over the run's table (a fresh table behind it when another
// screen is shown); its close button and the back key lead to the event list. The play
// controller sets the event and the time-out flag before changing here. GUI thread.
class ClearTableMatchOverScreenState : public DialogController<ClearTableMatchOverScreen>,
                                       public HeldMiniGameCompetition {
  public:
    static ClearTableMatchOverScreenState* getInstance();

    void setIsMiniGameCompetitionExpired(bool expired) { expired_ = expired; }
    bool isMiniGameCompetitionExpired() const { return expired_; }

    // Over the run's table: the dialog opens once a new table behind it has loaded.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // To the event list, also while the dialog is disabled.
    ScreenState* back() override;

  private:
    ClearTableMatchOverScreenState() = default;

    void initDialog(ClearTableMatchOverScreen* dialog) override;
    ScreenState* closedTo() override;

    bool expired_ = false;
};

}  // namespace pool
