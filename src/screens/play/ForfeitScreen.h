#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

// The forfeit popup: what giving up loses (a game, or a place in a knockout tournament), with
// forfeit and cancel. Made and shown over the table (or the return state's view) by
// ForfeitScreenState, which handles its buttons. GUI thread.
class ForfeitScreen : public QuillmoorScreen {
  public:
    static constexpr const char* DIALOG_LAYER_NAME = "forfeit_dialog";
    static constexpr const char* LAYOUT = "forfeit";
    static constexpr const char* GAME_TEXT = "loc_forfeit_game";
    static constexpr const char* TOURNAMENT_TEXT = "loc_forfeit_tournament";
    static constexpr const char* BACKGROUND = "cmp_popup_sml";

    // Autoreleased.
    static ForfeitScreen* create();

    // As a dialog over the current screen with the sheet "forfeit", loaded asynchronously.
    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER_NAME; }

  protected:
    ForfeitScreen() : QuillmoorScreen(LAYOUT) {}
};

}  // namespace pool
