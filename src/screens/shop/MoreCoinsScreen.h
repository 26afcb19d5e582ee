#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

// The not-enough-credits dialog over the screen the player was on: to the coin shop, or close.
// Built by MoreCoinsScreenState, which handles its buttons. GUI thread.
class MoreCoinsScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "more_coins";
    static constexpr const char* DIALOG_LAYER = "more_coins_dialog";
    static constexpr const char* SHOP_BUTTON = "btn_framed_blue";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_red_sml";

    // Autoreleased.
    static MoreCoinsScreen* create();

    // A dialog over the current screen, textures loaded asynchronously.
    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER; }

  private:
    MoreCoinsScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
