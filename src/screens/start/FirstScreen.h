#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace engine {
class Layer;
class MenuItem;
}  // namespace engine

namespace pool {

class CursorTextField;

// The entry screen of a player who is not signed in: over one panel, four layers of which one is
// visible (the e-mail with guest and social sign-in, login, sign-up, forgotten password). It
// checks the fields while the user types, marks what is invalid, enables each layer's submit
// button only when the layer may be sent, stays clear of the on-screen keyboard and switches
// layers when a controller asks. It sends nothing itself; the entry, login, sign-up and
// forgotten-password controllers share it. Owned by the scene graph; GUI thread.
class FirstScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "first_screen";
    static constexpr const char* FIRST_LAYOUT = "first_screen_first_layer";
    static constexpr const char* LOGIN_LAYOUT = "first_screen_login_layer";
    static constexpr const char* SIGN_UP_LAYOUT = "first_screen_sign_up_layer";
    static constexpr const char* FORGOT_PASSWORD_LAYOUT = "first_screen_forgot_password_layer";

    // Layout objects the controllers use.
    static constexpr const char* PANEL = "cmp_first_screen";
    static constexpr const char* BACK_BUTTON = "btn_round_back";
    static constexpr const char* EMAIL_FIELD = "txt_submit_textfield_1";
    static constexpr const char* EMAIL_SUBMIT = "btn_submit_1";
    // On the first layer the guest sign-up, on the login layer the way to the forgotten password.
    static constexpr const char* WIDE_BUTTON = "btn_framed_blue_wide";
    static constexpr const char* SOCIAL_BUTTON = "btn_log_in_facebook";
    static constexpr const char* LOGIN_EMAIL_FIELD = "txt_textfield_2";
    static constexpr const char* LOGIN_PASSWORD_FIELD = "txt_submit_textfield_3";
    static constexpr const char* LOGIN_SUBMIT = "btn_submit_2";
    static constexpr const char* SIGN_UP_EMAIL_FIELD = "txt_textfield_4";
    static constexpr const char* SIGN_UP_USERNAME_FIELD = "txt_textfield_5";
    static constexpr const char* SIGN_UP_PASSWORD_FIELD = "txt_submit_textfield_6";
    static constexpr const char* SIGN_UP_SUBMIT = "btn_submit_3";
    static constexpr const char* RESET_EMAIL_FIELD = "txt_submit_textfield_7";
    static constexpr const char* RESET_SUBMIT = "btn_submit_4";

    static constexpr size_t MIN_PASSWORD_BYTES = 6;
    // Space kept between the panel and the keyboard, and above a lifted field.
    static constexpr float KEYBOARD_MARGIN = 10;

    // Autoreleased.
    static FirstScreen* create();
    // An at sign with something before it and something after it; the rest is the server's to
    // judge. Lengths are bytes of the UTF-8 text.
    static bool isValidEmail(const std::string& text);
    static bool isValidPassword(const std::string& text);

    bool init();
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    // Input on or off; on is also a check of the visible layer.
    void setEnabled(bool enabled) override;
    void keyboardShown() override;
    void keyboardHidden() override;
    void onEnter() override;

    void textChanged(engine::Ref* sender);
    void keyboardOpened(engine::Ref* sender);

    void showFirstScreen();
    void showLogin();
    void showSignUp();
    void showForgotPassword();
    // The server refused the e-mail check: the e-mail is marked on the first layer.
    void showInvalidEmail();
    // The server refused a login (the password is marked) or a sign-up (the user name is). Only
    // the visible layer is marked.
    void showInvalidPasswordOrUserName();

    CursorTextField* getTextField(const std::string& name) const;
    engine::MenuItem* getButton(const std::string& name) const;
    engine::Layer* getFirstLayer() const { return firstLayer; }
    engine::Layer* getLoginLayer() const { return loginLayer; }
    engine::Layer* getSignUpLayer() const { return signUpLayer; }
    engine::Layer* getForgotPasswordLayer() const { return forgotPasswordLayer; }
    CursorTextField* getActiveTextField() const { return activeTextField; }

  protected:
    FirstScreen() : QuillmoorScreen(SCREEN_NAME) {}

  private:
    engine::Layer* addLayer(const std::string& layout, int z);
    void checkFirstLayer();
    void checkLoginLayer();
    void checkSignUpLayer();
    void checkForgotPasswordLayer();
    void setShown(const std::string& name, bool shown);
    void setButtonEnabled(const std::string& name, bool enabled);
    void placeOver(const std::string& name, const std::string& field);
    void placeMenuOver(const std::string& button, const std::string& field);
    void clearEdited(const std::string& field);
    // Both layers hold a button of the wide button's name; the name stands for the one on the
    // visible layer, so that presses, enabling and look-ups by name reach that one.
    void nameWideButtonOf(engine::Layer* layer);

    engine::Layer* firstLayer = nullptr;
    engine::Layer* loginLayer = nullptr;
    engine::Layer* signUpLayer = nullptr;
    engine::Layer* forgotPasswordLayer = nullptr;
    CursorTextField* activeTextField = nullptr;
    engine::MenuItem* guestButton = nullptr;
    engine::MenuItem* forgotPasswordButton = nullptr;
    int panelZ = 0;
};

}  // namespace pool
