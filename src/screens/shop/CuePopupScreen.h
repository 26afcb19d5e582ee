#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

// The get-a-cue reminder over the main menu: that more cues exist, and a close button. Built by
// CuePopupScreenState, which handles its button. GUI thread.
class CuePopupScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "cue_popup";
    static constexpr const char* DIALOG_LAYER = "cue_popup_dialog";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";

    static CuePopupScreen* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER; }

  private:
    CuePopupScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
