#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace engine {
class Node;
}

namespace pool {

class CursorTextField;

// The account settings view: the player's avatar and display name, the user name and e-mail
// fields with their save and cancel buttons, the new password and its repetition with theirs, the
// button that links or unlinks the social-network account with the label of the link state, the
// number of social-network friends who play, and the button to the avatar shop. It checks what is
// typed as it is typed and enables each save button only when its group may be sent; it sends
// nothing itself (its controller does). GUI thread.
class AccountSettingsScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "settings_account";
    static constexpr const char* USERNAME_FIELD = "txt_short_textfield_1";
    static constexpr const char* EMAIL_FIELD = "txt_short_textfield_2";
    static constexpr const char* PASSWORD_FIELD = "txt_short_textfield_3";
    static constexpr const char* REPEAT_PASSWORD_FIELD = "txt_short_textfield_4";
    static constexpr const char* SAVE_ACCOUNT_BUTTON = "btn_account_save_1";
    static constexpr const char* CANCEL_ACCOUNT_BUTTON = "btn_account_cancel_1";
    static constexpr const char* SAVE_PASSWORD_BUTTON = "btn_account_save_2";
    static constexpr const char* CANCEL_PASSWORD_BUTTON = "btn_account_cancel_2";
    static constexpr const char* PASSWORD_MISMATCH = "loc_password_error_1";
    static constexpr const char* PASSWORD_TOO_SHORT = "loc_password_error_2";
    static constexpr const char* FACEBOOK_BUTTON = "btn_facebook";
    static constexpr const char* FACEBOOK_CONNECT = "loc_facebook_connect";
    static constexpr const char* FACEBOOK_LOGOUT = "loc_facebook_logout";
    static constexpr const char* FRIENDS_PLAYING = "loc_facebook_friends_playing";
    static constexpr const char* AVATAR = "pos_player_avatar";
    static constexpr const char* PLAYER_NAME = "pos_player_name";
    static constexpr const char* CHANGE_AVATAR_BUTTON = "btn_change_avatar";
    static constexpr const char* TITLE = "loc_account_settings_1";
    static constexpr size_t MIN_PASSWORD_BYTES = 6;
    static constexpr float KEYBOARD_MARGIN = 20;
    static constexpr int AVATAR_Z = 99;
    static constexpr float AVATAR_SIZE = 100;

    // Autoreleased; init() loads and shows it.
    static AccountSettingsScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    // The base's entering, then the listeners of typing and of the keyboard opening.
    void onEnter() override;
    // Enabling re-evaluates both save buttons.
    void setEnabled(bool enabled) override;
    void keyboardShown() override;
    void keyboardHidden() override;

    void textChanged();
    void keyboardOpened(CursorTextField* field);
    // The stored user name and e-mail back into their fields.
    void resetAccountDetails();
    // Both password fields emptied, their error labels hidden.
    void resetPasswordDetails();
    void updatePlayerName();
    // One more label with the count; none is removed.
    void setFacebookFriendCount(int count);

    CursorTextField* getField(const char* name) const;
    std::string getFieldText(const char* name) const;
    // The save-button rules, readable without a view.
    static bool canSaveAccount(const std::string& username, const std::string& email);
    static bool canSavePassword(const std::string& password, const std::string& repeated);
    static bool isValidEmail(const std::string& email);

  private:
    AccountSettingsScreen() : QuillmoorScreen(SCREEN_NAME) {}

    void setShown(const char* name, bool shown);

    // The save button to keep above the keyboard that is opening; null when none is pending.
    engine::Node* keyboardSaveButton = nullptr;
};

}  // namespace pool
