#pragma once

#include "engine/base/Ref.h"
#include "screens/minigames/HeldMiniGameCompetition.h"
#include "screens/minigames/MiniGameCompetitionRewardDialog.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The reward dialog's controller: shows the dialog over the event list, claims the result with
// its one button, then closes it and has the list fetched and drawn again; a claim the server
// refused is told to the player over the redrawn list, unless the dialog was left meanwhile. It
// holds its event, so a fetch meanwhile cannot release it. GUI thread.
class MiniGameCompetitionRewardDialogState : public DialogController<MiniGameCompetitionRewardDialog>,
                                             public HeldMiniGameCompetition {
  public:
    static MiniGameCompetitionRewardDialogState* getInstance();

    // As on any screen: with the dialog up the back key does nothing; only a claim closes it.
    ScreenState* back() override { return ScreenState::back(); }
    // A new showing starts with no claim under way.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;

    void claim();
    void handleClaimResponse(WebResponse* response);
    bool isClaiming() const { return claiming_; }

  private:
    MiniGameCompetitionRewardDialogState() = default;

    // The event list, unless it is shown.
    void showBeneath() override;
    // The dialog of the held event; none without one.
    MiniGameCompetitionRewardDialog* createDialog() override;
    ScreenState* closedTo() override;

    // One claim at a time: a second press before the reply sends nothing.
    bool claiming_ = false;
};

}  // namespace pool
