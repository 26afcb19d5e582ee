#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The list of tutorials.
// For now a plain view with its way out and the way to the practice table; its own screen comes
// later. GUI thread.
class TutorialListScreenState : public LeastFormState {
  public:
    static constexpr const char* PRACTICE_BUTTON = "btn_framed_blue";
    static constexpr const char* PRACTICE_TEXT = "loc_practice";

    static TutorialListScreenState* getInstance();

    // The practice button opens the practice table, whose back returns here.
    ScreenState* execute(engine::MenuItem* item) override;

  protected:
    ScreenState* leadOn() override;
    void addContent(QuillmoorScreen* view) override;

  private:
    TutorialListScreenState();
};

}  // namespace pool
