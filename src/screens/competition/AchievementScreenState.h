#pragma once

#include "screens/competition/AchievementScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The achievements screen's controller: opens the list (marking what became claimable as seen),
// claims one tier or all of them, and rebuilds the list once a claim has finished (its animation
// and the server's answer, in either order), followed by the level-up dialog when the claim
// raised the player's level. Back to the stored state. GUI thread.
class AchievementScreenState : public ScreenController<AchievementScreen> {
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
    AchievementScreenState() : ScreenController(Reshow::ENABLED) {}

    // A new list marks what became claimable as seen.
    void initView(AchievementScreen* view) override;

    // The completions the running claim still waits for, in this visit.
    int awaited_ = 0;
};

}  // namespace pool
