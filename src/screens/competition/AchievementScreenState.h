#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The achievements screen's controller: opens the list (marking what became claimable as seen),
// claims one tier or all of them, and rebuilds the list once a claim has finished (its animation
// and the server's answer, in either order), followed by the level-up dialog when the claim
// raised the player's level. Back to the stored state. GUI thread.
class AchievementScreenState : public ScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";

    static AchievementScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void claim(engine::MenuItem* button);
    void claimAll();
    void onClaimComplete();
    void refreshScreen();

    int getAwaitedCompletions() const { return awaited_; }

  private:
    AchievementScreenState() = default;

    int awaited_ = 0;
};

}  // namespace pool
