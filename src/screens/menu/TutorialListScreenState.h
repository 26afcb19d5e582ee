#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The tutorial list's controller. Its openers (the settings menu, the play screen's help button)
// make themselves its previous controller, and its back key returns there; the tutorials and the
// practice table it opens come back through the stored return controller, which it sets to
// itself, so that any number of them leave the way back to the opener as it was. GUI thread.
class TutorialListScreenState : public ScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* GENERAL_BUTTON = "btn_general";
    static constexpr const char* SPIN_BUTTON = "btn_spin";
    static constexpr const char* PRACTICE_BUTTON = "btn_practice";

    static TutorialListScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The opener; on the way out the achievements are read again when a finished tutorial asked
    // for it. Nothing while a dialog is up.
    ScreenState* back() override;

  private:
    TutorialListScreenState() = default;
};

}  // namespace pool
