// A fresh client against the local game server, played through the entry screen: sign-up with an
// e-mail and a password, sign-out, and sign-in again with them. Each layer is photographed.
#include <gtest/gtest.h>

#include <string>

#include "core/ConfigStore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "net/BasicPlayer.h"
#include "net/ServerRequest.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/ForgotPasswordScreenState.h"
#include "screens/start/LoginScreenState.h"
#include "screens/start/SignupScreenState.h"
#include "support/GameDriver.h"
#include "ui/CursorTextField.h"

namespace pool::testing {
namespace {

using EntryFlowTest = GameDriver;

TEST_F(EntryFlowTest, AFreshClientSignsUpSignsOutAndSignsInAgainThroughTheScreens) {
    // Every log line of the flow (the refused login's included) is checked for personal data.
    engine::LogCapture log;
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(enterFirstScreen());
    screenshot("entry-first-layer.png");
    ASSERT_TRUE(type(FirstScreen::EMAIL_FIELD, "ann"));
    screenshot("entry-first-layer-invalid.png");
    ASSERT_TRUE(type(FirstScreen::EMAIL_FIELD, "@example.org"));
    ASSERT_TRUE(press(FirstScreen::EMAIL_SUBMIT));

    // No account has the address: the sign-up layer, with a user name proposed.
    ASSERT_TRUE(untilState(SignupScreenState::getInstance()));
    ASSERT_TRUE(untilShown(FirstScreen::SIGN_UP_PASSWORD_FIELD));
    EXPECT_EQ(text(FirstScreen::SIGN_UP_EMAIL_FIELD), "ann@example.org");
    EXPECT_EQ(text(FirstScreen::SIGN_UP_USERNAME_FIELD), "ann");
    ASSERT_TRUE(type(FirstScreen::SIGN_UP_PASSWORD_FIELD, "secret-pw"));
    screenshot("entry-sign-up-layer.png");
    ASSERT_TRUE(press(FirstScreen::SIGN_UP_SUBMIT));
    // A new account plays the gameplay tutorial first, and goes on into the menu.
    ASSERT_TRUE(untilState(GeneralTutorialScreenState::getInstance())) << "on " << screen();
    ASSERT_TRUE(playGameplayTutorial());
    ASSERT_TRUE(untilScreen("main_menu")) << "on " << screen();
    const int user = ServerRequest::getCurrentUser();
    EXPECT_GT(user, 0);
    EXPECT_EQ(BasicPlayer::getEmail(), "ann@example.org");
    EXPECT_EQ(BasicPlayer::getUsername(), "ann");

    // Entered from the menu, the entry controller signs out.
    ASSERT_TRUE(enterFirstScreen());
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    EXPECT_EQ(text(FirstScreen::EMAIL_FIELD), "");

    ASSERT_TRUE(type(FirstScreen::EMAIL_FIELD, "ann@example.org"));
    ASSERT_TRUE(press(FirstScreen::EMAIL_SUBMIT));
    ASSERT_TRUE(untilState(LoginScreenState::getInstance()));
    ASSERT_TRUE(untilShown(FirstScreen::LOGIN_PASSWORD_FIELD));
    EXPECT_EQ(text(FirstScreen::LOGIN_EMAIL_FIELD), "ann@example.org");

    // A look at the forgotten password, and back.
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(untilState(ForgotPasswordScreenState::getInstance()));
    ASSERT_TRUE(untilShown(FirstScreen::RESET_EMAIL_FIELD));
    EXPECT_EQ(text(FirstScreen::RESET_EMAIL_FIELD), "ann@example.org");
    screenshot("entry-forgot-password-layer.png");
    back();
    ASSERT_TRUE(untilState(LoginScreenState::getInstance()));
    ASSERT_TRUE(untilShown(FirstScreen::LOGIN_PASSWORD_FIELD));

    ASSERT_TRUE(type(FirstScreen::LOGIN_PASSWORD_FIELD, "wrong-pw"));
    ASSERT_TRUE(press(FirstScreen::LOGIN_SUBMIT));
    ASSERT_TRUE(untilShown("loc_invalid_password")) << "a refused login marks the password";
    screenshot("entry-login-layer-refused.png");
    EXPECT_FALSE(ServerRequest::isLoggedIn());

    auto* password = dynamic_cast<CursorTextField*>(object(FirstScreen::LOGIN_PASSWORD_FIELD));
    ASSERT_NE(password, nullptr);
    password->setInputString("");
    ASSERT_TRUE(type(FirstScreen::LOGIN_PASSWORD_FIELD, "secret-pw"));
    screenshot("entry-login-layer.png");
    ASSERT_TRUE(press(FirstScreen::LOGIN_SUBMIT));
    ASSERT_TRUE(untilState(PesterScreenState::getInstance())) << "on " << screen();
    EXPECT_EQ(ServerRequest::getCurrentUser(), user);

    // Neither the address, the passwords nor the session reached a log line.
    const std::string session = getConfigStr("session", "");
    ASSERT_FALSE(session.empty());
    EXPECT_TRUE(log.contains("Request failed")) << "the refused login is logged";
    for (const std::string& line : log.lines()) {
        for (const std::string& personal : {std::string("ann@example.org"), std::string("secret-pw"),
                                            std::string("wrong-pw"), session})
            EXPECT_EQ(line.find(personal), std::string::npos) << line;
    }
}

TEST_F(EntryFlowTest, AGuestAndASocialNetworkPlayerSignInWithOnePress) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(enterFirstScreen());
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(untilState(GeneralTutorialScreenState::getInstance())) << "on " << screen();
    ASSERT_TRUE(skipGameplayTutorial());
    ASSERT_TRUE(untilScreen("main_menu")) << "on " << screen();
    const int guest = ServerRequest::getCurrentUser();
    EXPECT_GT(guest, 0);
    EXPECT_EQ(FirstScreenState::getInstance()->getRegistrationMethod(), "guest");

    // Back on the entry screen the guest is signed out; the desktop's social sandbox signs in.
    ASSERT_TRUE(enterFirstScreen());
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    ASSERT_TRUE(press(FirstScreen::SOCIAL_BUTTON));
    // Another new account: the tutorial again.
    ASSERT_TRUE(untilState(GeneralTutorialScreenState::getInstance())) << "on " << screen();
    ASSERT_TRUE(skipGameplayTutorial());
    ASSERT_TRUE(untilScreen("main_menu")) << "on " << screen();
    EXPECT_GT(ServerRequest::getCurrentUser(), 0);
    EXPECT_NE(ServerRequest::getCurrentUser(), guest);
    EXPECT_EQ(FirstScreenState::getInstance()->getRegistrationMethod(), "facebook");
}

}  // namespace
}  // namespace pool::testing
