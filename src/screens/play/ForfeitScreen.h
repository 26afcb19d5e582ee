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
    static constexpr const char* CONFIRM_BUTTON = "btn_framed_blue";
    static constexpr const char* CANCEL_BUTTON = "btn_framed_red_sml";
    // The faces of the popup's own sheet that its buttons wear: forfeiting loses the match, so it
    // is drawn as the dangerous choice, and keeping on playing as the safe one.
    static constexpr const char* DANGER_FACE = "btn_forfeit_danger";
    static constexpr const char* SAFE_FACE = "btn_forfeit_safe";

    // Autoreleased.
    static ForfeitScreen* create() { return make(new ForfeitScreen()); }

    // As a dialog over the current screen with the sheet "forfeit", loaded asynchronously.
    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER_NAME; }

  protected:
    ForfeitScreen() : QuillmoorScreen(LAYOUT) {}
};

}  // namespace pool
