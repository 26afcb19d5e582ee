#pragma once

#include "engine/base/Ref.h"
#include "screens/minigames/HeldMiniGameCompetition.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The reward dialog's controller: shows the dialog over the event list, claims the result with
// its one button, then closes it and has the list fetched and drawn again; a claim the server
// refused is told to the player over the redrawn list, unless the dialog was left meanwhile. It
// holds its event, so a fetch meanwhile cannot release it. GUI thread.
class MiniGameCompetitionRewardDialogState : public ScreenState, public HeldMiniGameCompetition {
  public:
    static MiniGameCompetitionRewardDialogState* getInstance();


    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;

    void claim();
    void handleClaimResponse(WebResponse* response);
    bool isClaiming() const { return claiming_; }

  private:
    MiniGameCompetitionRewardDialogState() = default;

    void left() override { visit_.end(); }

    // One claim at a time: a second press before the reply sends nothing.
    bool claiming_ = false;
    // From show() to the next one or to leaving the dialog.
    ScreenVisit visit_;
};

}  // namespace pool
