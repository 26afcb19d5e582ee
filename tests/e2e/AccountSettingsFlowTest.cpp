// The account settings played through the screens against the local server: a player who signed
// up with an e-mail changes the user name and the password there, signs out, and signs in again
// with the new password to the account under its new name; the old password no longer opens it.
// Each step is photographed.
#include <string>

#include "net/BasicPlayer.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/start/AccountSettingsScreen.h"
#include "screens/start/AccountSettingsScreenState.h"
#include "screens/start/EntryViewState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/LoginScreenState.h"
#include "screens/start/SignupScreenState.h"
#include "support/GameDriver.h"
#include "ui/CursorTextField.h"

namespace pool::testing {
namespace {

using Settings = AccountSettingsScreen;

class AccountSettingsFlowTest : public GameDriver {
  protected:
    // The settings taking input with no dialog over them.
    static bool settingsReady() {
        Settings* v = AccountSettingsScreenState::getView();
        return v && v->isRunning() && v->isEnabled() && v->getChildByTag(BasicScreen::DIALOG_TAG) == nullptr;
    }
    static std::string dialogText() {
        const BasicScreen::Dialog* dialog = view() ? view()->getLastDialog() : nullptr;
        return dialog ? dialog->text : "";
    }
    // Logs in on the entry screen; true once the login was answered one way or the other.
    bool logIn(const std::string& login, const std::string& password) {
        if (!enterFirstScreen() || !type(FirstScreen::EMAIL_FIELD, login) || !press(FirstScreen::EMAIL_SUBMIT))
            return false;
        if (!untilState(LoginScreenState::getInstance()) || !untilShown(FirstScreen::LOGIN_PASSWORD_FIELD))
            return false;
        return type(FirstScreen::LOGIN_PASSWORD_FIELD, password) && press(FirstScreen::LOGIN_SUBMIT);
    }
};

TEST_F(AccountSettingsFlowTest, ANameAndAPasswordChangedInTheSettingsOpenTheAccountAtTheNextSignIn) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(enterFirstScreen());
    ASSERT_TRUE(type(FirstScreen::EMAIL_FIELD, "nora@example.org"));
    ASSERT_TRUE(press(FirstScreen::EMAIL_SUBMIT));
    ASSERT_TRUE(untilState(SignupScreenState::getInstance()));
    ASSERT_TRUE(untilShown(FirstScreen::SIGN_UP_PASSWORD_FIELD));
    ASSERT_TRUE(type(FirstScreen::SIGN_UP_PASSWORD_FIELD, "first-pw"));
    ASSERT_TRUE(press(FirstScreen::SIGN_UP_SUBMIT));
    ASSERT_TRUE(untilState(GeneralTutorialScreenState::getInstance())) << "on " << screen();
    ASSERT_TRUE(skipGameplayTutorial());
    ASSERT_TRUE(untilScreen("main_menu")) << "on " << screen();
    const int user = ServerRequest::getCurrentUser();
    ASSERT_EQ(BasicPlayer::getUsername(), "nora");

    // The settings, opened as the customise-account prompt opens them, back to the menu.
    ScreenState::storeState(PesterScreenState::getInstance());
    ASSERT_TRUE(enter(AccountSettingsScreenState::getInstance()));
    ASSERT_TRUE(until(settingsReady)) << "on " << screen();
    EXPECT_EQ(text(Settings::USERNAME_FIELD), "nora");
    EXPECT_EQ(text(Settings::EMAIL_FIELD), "nora@example.org");
    EXPECT_TRUE(isShown(Settings::FACEBOOK_CONNECT));
    EXPECT_FALSE(isPressable(Settings::SAVE_ACCOUNT_BUTTON));
    screenshot("i41-account-settings.png");

    // A new user name.
    ASSERT_TRUE(type(Settings::USERNAME_FIELD, "_b"));
    ASSERT_TRUE(isPressable(Settings::SAVE_ACCOUNT_BUTTON));
    screenshot("i41-account-new-name.png");
    ASSERT_TRUE(press(Settings::SAVE_ACCOUNT_BUTTON));
    ASSERT_TRUE(until([] { return dialogText() == "Your details have been saved."; })) << dialogText();
    screenshot("i41-account-name-saved.png");
    EXPECT_EQ(BasicPlayer::getUsername(), "nora_b");
    EXPECT_EQ(Player::getCurrentPlayer()->getName(), "nora_b") << "no social network names this player";
    ASSERT_TRUE(until(settingsReady));

    // A new password: too short first, then repeated.
    ASSERT_TRUE(type(Settings::PASSWORD_FIELD, "new"));
    EXPECT_TRUE(isShown(Settings::PASSWORD_TOO_SHORT));
    ASSERT_TRUE(type(Settings::PASSWORD_FIELD, "-pw-2"));
    ASSERT_TRUE(type(Settings::REPEAT_PASSWORD_FIELD, "new-pw"));
    EXPECT_TRUE(isShown(Settings::PASSWORD_MISMATCH));
    EXPECT_FALSE(isPressable(Settings::SAVE_PASSWORD_BUTTON));
    screenshot("i41-account-password-mismatch.png");
    ASSERT_TRUE(type(Settings::REPEAT_PASSWORD_FIELD, "-2"));
    EXPECT_FALSE(isShown(Settings::PASSWORD_MISMATCH));
    ASSERT_TRUE(press(Settings::SAVE_PASSWORD_BUTTON));
    ASSERT_TRUE(until([] { return dialogText() == "Your password has been changed."; })) << dialogText();
    screenshot("i41-account-password-saved.png");
    EXPECT_EQ(text(Settings::PASSWORD_FIELD), "");
    ASSERT_TRUE(until(settingsReady));
    back();
    ASSERT_TRUE(untilScreen("main_menu")) << "on " << screen();

    // Signed out; the old password is refused, the new one opens the account under the new name.
    ASSERT_TRUE(logIn("nora@example.org", "first-pw"));
    ASSERT_TRUE(untilShown("loc_invalid_password")) << "the old password is refused";
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    BasicPlayer::setUsername("");
    auto* password = dynamic_cast<CursorTextField*>(object(FirstScreen::LOGIN_PASSWORD_FIELD));
    ASSERT_NE(password, nullptr);
    password->setInputString("");
    ASSERT_TRUE(type(FirstScreen::LOGIN_PASSWORD_FIELD, "new-pw-2"));
    ASSERT_TRUE(press(FirstScreen::LOGIN_SUBMIT));
    // The tutorial, skipped at the sign-up, is offered again first.
    ASSERT_TRUE(untilState(GeneralTutorialScreenState::getInstance())) << "on " << screen();
    EXPECT_EQ(ServerRequest::getCurrentUser(), user);
    EXPECT_EQ(BasicPlayer::getUsername(), "nora_b") << "as the server's sign-in answer has it";
    ASSERT_TRUE(skipGameplayTutorial());
    ASSERT_TRUE(untilScreen("main_menu")) << "on " << screen();
    EXPECT_EQ(Player::getCurrentPlayer()->getName(), "nora_b");
    screenshot("i41-account-signed-in-again.png");
}

}  // namespace
}  // namespace pool::testing
