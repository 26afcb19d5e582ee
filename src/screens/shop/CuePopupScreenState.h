#pragma once

#include "screens/shop/CuePopupScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The reminder to get a cue, one step of the main menu's prompt chain: shown over the main menu
// to a player with a completed match and fewer than two cues, at most once a day among the
// prompts and once in 30 days with the customise prompt; closing it goes on to the report step.
// GUI thread.
class CuePopupScreenState : public DialogController<CuePopupScreen> {
  public:
    static constexpr int MIN_COMPLETED_MATCHES = 1;
    static constexpr int ENOUGH_CUES = 2;

    static CuePopupScreenState* getInstance();

    // No prompt today, none on the shared date within 30 days, at least one completed match and
    // fewer than two owned cues.
    static bool shouldShow();
    // Records the prompt's day, builds the main menu beneath when it is not shown, and shows the
    // dialog over it.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;

  private:
    CuePopupScreenState() = default;
    void showBeneath() override;
    // The report step, shown again.
    ScreenState* closedTo() override;
};

}  // namespace pool
