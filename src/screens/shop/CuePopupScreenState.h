#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The reminder to get a cue, shown over the main menu by the prompt chain; back to the report
// step. For now a plain view with its way out; its own dialog comes later. GUI thread.
class CuePopupScreenState : public LeastFormState {
  public:
    static constexpr int MIN_COMPLETED_MATCHES = 1;
    static constexpr int ENOUGH_CUES = 2;

    static CuePopupScreenState* getInstance();

    // No prompt today, none on the date within 30 days, at least one completed match and fewer
    // than two owned cues.
    static bool shouldShow();
    // Records the prompt's day first.
    ScreenState* show() override;

  protected:
    ScreenState* leadOn() override;

  private:
    CuePopupScreenState();
};

}  // namespace pool
