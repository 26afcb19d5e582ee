#pragma once

#include "screens/menu/CreditsScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The credits screen's controller: back to the settings menu. GUI thread.
class CreditsScreenState : public ScreenController<CreditsScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";

    static CreditsScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    // The settings menu; nothing while a dialog is up.
    ScreenState* back() override;

  private:
    CreditsScreenState() = default;
};

// The coming-soon popup's controller: shown over the tournament cards, closed back to them.
class ComingSoonDialogState : public DialogController<ComingSoonDialog> {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";

    static ComingSoonDialogState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;

  private:
    ComingSoonDialogState() = default;
    void showBeneath() override;
    ScreenState* closedTo() override;
};

}  // namespace pool
