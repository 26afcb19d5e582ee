#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

class Cue;

// The buy-cue dialog over the cue collection: the cue's picture, name, price and its power, spin
// and aim as stars (empty stars left out), with buy and cancel. Built by BuyCueScreenState, which
// handles its buttons. GUI thread.
class BuyCueScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "buy_cue";
    static constexpr const char* DIALOG_LAYER = "buy_cue_dialog";
    static constexpr const char* BUY_BUTTON = "btn_framed_blue";
    static constexpr const char* CANCEL_BUTTON = "btn_framed_red_sml";
    static constexpr const char* NAME = "loc_cue_name";

    static BuyCueScreen* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER; }
    void showCue(Cue* cue);

  private:
    BuyCueScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
