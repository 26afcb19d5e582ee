#pragma once

#include "ui/ScreenState.h"

namespace engine {
class MenuItem;
}

namespace pool {

class AccountSettingsScreen;
class WebResponse;

// The account settings: shows AccountSettingsScreen, sends the player's new user name, e-mail and
// password to the game server, links and unlinks the social-network account, asks for the number
// of social-network friends who play, and rebuilds the view after the account changed. Entered
// from the settings menu and the customise-account prompt, which store the controller to return
// to. GUI thread.
class AccountSettingsScreenState : public ScreenState {
  public:
    static constexpr const char* USERS_PATH = "users";
    static constexpr const char* UNLINK_PATH = "users/unlink_facebook";
    static constexpr const char* USER_DETAILS_PATH = "user_details";
    static constexpr const char* PLAYER_DETAILS_PATH = "player_details";
    static constexpr const char* FRIENDS_PATH = "friends_last_action_time";
    static constexpr const char* MSG_UPDATE_DETAILS = "msg_user_update_details";
    static constexpr const char* MSG_UPDATE_PASSWORD = "msg_user_update_password";
    static constexpr const char* MSG_UNLINK = "msg_user_unlink_fb";
    static constexpr const char* MSG_FETCH_DETAILS = "msg_user_fetch_details";
    static constexpr const char* MSG_DETAILS_UPDATED = "msg_user_details_updated";
    static constexpr const char* MSG_PASSWORD_UPDATED = "msg_user_password_updated";
    static constexpr float RESULT_SECONDS = 3.0f;

    static AccountSettingsScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The stored return state while the view takes input; itself while a dialog shows.
    ScreenState* back() override;

    void updateAccount();
    void updatePassword();
    void keyEnterWrapperUsername();
    void keyEnterWrapperPassword();
    void linkFacebook();
    void unlinkFacebook();
    void checkPriorFacebookLink();
    void getFriendsFromFacebook();

    void updateAccountCompletion(WebResponse* response);
    void updatePasswordCompletion(WebResponse* response);
    void linkFacebookCompletion(WebResponse* response);
    void unlinkFacebookCompletion(WebResponse* response);
    void fetchPlayerDetailsCompletion(WebResponse* response, bool afterUnlink);
    void checkPriorFacebookLinkCompletion(WebResponse* response);
    void updateFriendCount(WebResponse* response);
    void refreshScreen();

    // The account view while it is the current screen, else null.
    static AccountSettingsScreen* getView();

  private:
    AccountSettingsScreenState() = default;

    // The first entering of a view shown by show(): the friend count or the check for a link
    // made before, then the enter keys.
    void viewEntered();
    void installEnterKeys();
    void fetchPlayerDetails(bool afterUnlink);
    // Hides the dialog of the current screen.
    static void hideDialog();
};

}  // namespace pool
