#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

class CursorTextField;

// The dialog over the start-game menu that challenges a player by user name or e-mail address
// ("start_game_email"): the field, the submit button (enabled while the field holds text), the
// close button and the label that shows the server's refusal. Lifts itself once when the
// on-screen keyboard would cover its panel. Built by StartMatchWithFriendScreenState, which
// handles its buttons. GUI thread.
class StartMatchWithFriendScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "start_game_email";
    static constexpr const char* DIALOG_LAYER = "start_game_email_dialog";
    static constexpr const char* TEXT_FIELD = "txt_submit_textfield";
    static constexpr const char* SUBMIT_BUTTON = "btn_submit";
    static constexpr const char* CLOSE_BUTTON = "btn_round_close";
    static constexpr const char* INVALID_CROSS = "cmp_invalid_cross";
    static constexpr const char* FAIL_LABEL = "loc_start_game_enter_email_fail";
    static constexpr const char* PANEL = "cmp_start_game_email_panel";
    static constexpr const char* PLACEHOLDER_TEXT = "loc_email";

    // Autoreleased.
    static StartMatchWithFriendScreen* create();

    // A dialog over the current screen, loaded asynchronously.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    std::string getDialogLayerName() const override { return DIALOG_LAYER; }
    void display() override;
    void onEnter() override;
    // Enabling keeps the submit button disabled while the field is empty.
    void setEnabled(bool enabled) override;
    void keyboardShown() override;
    void keyboardHidden() override;

    void textChanged(CursorTextField* field);
    CursorTextField* getTextField() const;
    bool isLifted() const { return lifted_; }

  private:
    StartMatchWithFriendScreen() : QuillmoorScreen(SCREEN_NAME) {}

    bool lifted_ = false;
};

}  // namespace pool
