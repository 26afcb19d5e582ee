#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The credits screen's controller: back to the settings menu. GUI thread.
class CreditsScreenState : public ScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";

    static CreditsScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The settings menu; nothing while a dialog is up.
    ScreenState* back() override;

  private:
    CreditsScreenState() = default;
};

// The coming-soon popup's controller: shown over the tournament cards, closed back to them.
class ComingSoonDialogState : public ScreenState {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";

    static ComingSoonDialogState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Closes the popup and returns to the tournament selection; nothing while it is not up.
    ScreenState* back() override;

  private:
    ComingSoonDialogState() = default;
};

}  // namespace pool
