#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

// The block dialog over the chat ("block"): blocking the match's opponent or cancelling. Built by
// BlockUserScreenState, which handles its buttons. GUI thread.
class BlockScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "block";
    static constexpr const char* DIALOG_LAYER = "block_dialog";
    static constexpr const char* CANCEL_BUTTON = "btn_framed_blue";
    static constexpr const char* BLOCK_BUTTON = "btn_framed_red_sml";

    // Autoreleased.
    static BlockScreen* create();

    // A dialog over the current screen, loaded asynchronously, with the shared sheets only.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER; }

  private:
    BlockScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
