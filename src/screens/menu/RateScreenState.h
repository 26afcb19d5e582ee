#pragma once

#include "screens/menu/PromptDialogScreenState.h"
#include "screens/menu/PromptDialogs.h"

namespace pool {

// The prompt to rate the game in the store. Both of its buttons log the analytics event
// "af_rate", with "n" for the close button and "y" for rating. GUI thread.
class RateScreenState : public PromptDialogScreenState<RateScreen> {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_red_sml";
    static constexpr const char* CONFIRM_BUTTON = "btn_framed_blue";
    static constexpr const char* RATE_EVENT = "af_rate";
    static constexpr int CUSTOM_EVENT = 1;

    static RateScreenState* getInstance();

    // Rates this version (the server is told, the store page opens) and closes the dialog.
    ScreenState* rate();

  private:
    RateScreenState() : PromptDialogScreenState(CLOSE_BUTTON, CONFIRM_BUTTON) {}

    // The close button says no; the back key closes without a word.
    ScreenState* declined() override;
    ScreenState* confirmed() override { return rate(); }
};

}  // namespace pool
