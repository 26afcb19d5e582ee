#pragma once

#include "ui/ScreenState.h"
#include "engine/base/Ref.h"
#include "screens/minigames/HeldMiniGameCompetition.h"

namespace pool {

// The result dialog of an event run over the run's table (a fresh table behind it when another
// screen is shown); its close button and the back key lead to the event list. The play
// controller sets the event and the time-out flag before changing here. GUI thread.
class ClearTableMatchOverScreenState : public ScreenState, public HeldMiniGameCompetition {
  public:
    static ClearTableMatchOverScreenState* getInstance();

    void setIsMiniGameCompetitionExpired(bool expired) { expired_ = expired; }
    bool isMiniGameCompetitionExpired() const { return expired_; }

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

  private:
    ClearTableMatchOverScreenState() = default;

    bool expired_ = false;
};

}  // namespace pool
