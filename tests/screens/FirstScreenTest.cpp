// The entry view from the real asset pack: the e-mail and password rules, the marks by the
// has-been-edited flags, the layer switches and the lift above the on-screen keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/Director.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "core/NodeHelper.h"
#include "java/FakeJava.h"
#include "net/TestPeer.h"
#include "core/DisplayHelper.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "ui/CursorTextField.h"

namespace pool::testing {
namespace {

// Drives the entry view through its fields and buttons by name and reads the outcome back from
// which objects are visible or enabled. Typing goes through the input dispatcher as keyboard text
// does, while setInputString fills a field directly, and the tests use that difference to tell
// edited fields from filled ones.
class FirstScreenTest : public StartScreenFixture {
  protected:
    // The base fixture and the asset package come before the state change, because the screen is
    // built from them. The wait ends when the view is current, has its first layer and is running.
    // If it times out, the fatal assertion keeps the test body from running with a null view.
    void SetUp() override {
        StartScreenFixture::SetUp();
        addBuiltPackage();
        ScreenState::changeState(FirstScreenState::getInstance());
        ASSERT_TRUE(TestPeer::stepUntil([] {
            auto* view = dynamic_cast<FirstScreen*>(BasicScreen::getCurrentScreen());
            return view && view->getFirstLayer() && view->isRunning();
        }));
        // The lambda's view is a local of its own, so the member is set here, once the wait has
        // shown that the cast succeeds.
        view = dynamic_cast<FirstScreen*>(BasicScreen::getCurrentScreen());
    }

    CursorTextField* field(const char* name) const { return view->getTextField(name); }
    // The name must belong to an existing button, as the result is used without a null check.
    bool enabled(const char* button) const { return view->getButton(button)->isEnabled(); }
    bool shown(const char* name) const { return view->getObject(name)->isVisible(); }

    // Types as the keyboard does: the field takes the keyboard and gets the text.
    static void type(CursorTextField* into, const std::string& text) {
        // The dispatcher call names no target, so the field has to take the keyboard first. New
        // text is appended: "ann" followed by "@x" gives "ann@x".
        into->openKeyboard();
        engine::IMEDispatcher::getInstance()->dispatchInsertText(text);
    }
    // Sends count single delete events. A count larger than the text is fine and simply empties
    // the field.
    static void erase(CursorTextField* from, int count) {
        from->openKeyboard();
        for (int i = 0; i < count; ++i) engine::IMEDispatcher::getInstance()->dispatchDeleteBackward();
    }

    FirstScreen* view = nullptr;
};

TEST_F(FirstScreenTest, EmailAndPasswordRulesCountBytesAndPlaceOnlyTheFirstAtSign) {
    // The part before the first at sign and the part after it must both be non-empty. "a@@" passes
    // because a second "@" follows the first, while "a@" has nothing after it and "@b" nothing
    // before it.
    const std::pair<const char*, bool> emails[] = {
        {"a@b", true},   {"@b", false},   {"a@", false},  {"ab", false},
        {"", false},     {"a@@", true},   {"a@b@", true}, {"name@example.org", true},
    };
    for (const auto& [text, valid] : emails) EXPECT_EQ(FirstScreen::isValidEmail(text), valid) << text;
    EXPECT_FALSE(FirstScreen::isValidPassword("12345"));
    EXPECT_TRUE(FirstScreen::isValidPassword("123456"));
    // The length is taken in bytes: 3 characters of 2 bytes make 6, the same as "123456".
    EXPECT_TRUE(FirstScreen::isValidPassword("\xC3\xA9\xC3\xA9\xC3\xA9")) << "three two-byte characters";
}

TEST_F(FirstScreenTest, TheFirstLayerMarksAnInvalidEmailOnlyOnceItWasEdited) {
    EXPECT_TRUE(view->getFirstLayer()->isVisible());
    for (engine::Layer* hidden : {view->getLoginLayer(), view->getSignUpLayer(), view->getForgotPasswordLayer()})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(shown(FirstScreen::BACK_BUTTON));
    EXPECT_TRUE(shown("loc_first_screen_sign_in"));
    EXPECT_FALSE(shown("cmp_invalid_cross_1"));
    EXPECT_FALSE(shown("loc_invalid_email_1"));
    // The button does not wait for an edit: an untouched empty field disables it although no mark
    // is shown.
    EXPECT_FALSE(enabled(FirstScreen::EMAIL_SUBMIT));

    // Without an at sign the text is invalid, and the field now counts as edited, so the error
    // label takes the place of the sign-in heading.
    type(field(FirstScreen::EMAIL_FIELD), "ann");
    EXPECT_FALSE(shown("loc_first_screen_sign_in"));
    EXPECT_TRUE(shown("cmp_invalid_cross_1"));
    EXPECT_TRUE(shown("loc_invalid_email_1"));
    EXPECT_FALSE(enabled(FirstScreen::EMAIL_SUBMIT));

    type(field(FirstScreen::EMAIL_FIELD), "@x");
    EXPECT_TRUE(shown("loc_first_screen_sign_in"));
    EXPECT_FALSE(shown("cmp_invalid_cross_1"));
    EXPECT_TRUE(enabled(FirstScreen::EMAIL_SUBMIT));

    // A refusal of the server marks it until the next check.
    view->showInvalidEmail();
    // The text is still "ann@x", which passes the local rule, so this mark can come from the
    // refusal alone.
    EXPECT_TRUE(shown("loc_invalid_email_1"));
    EXPECT_FALSE(enabled(FirstScreen::EMAIL_SUBMIT));
    // Enabling the view runs the check again. The valid text then clears the server's mark and
    // frees the button.
    view->setEnabled(true);
    EXPECT_FALSE(shown("loc_invalid_email_1"));
    EXPECT_TRUE(enabled(FirstScreen::EMAIL_SUBMIT));
}

TEST_F(FirstScreenTest, TheLoginLayerNeedsAValidEmailAndSixBytesOfPassword) {
    view->showLogin();
    EXPECT_TRUE(view->getLoginLayer()->isVisible());
    EXPECT_FALSE(view->getFirstLayer()->isVisible());
    EXPECT_TRUE(shown(FirstScreen::BACK_BUTTON));
    EXPECT_TRUE(field(FirstScreen::LOGIN_PASSWORD_FIELD)->isEditing()) << "the keyboard opens on the password";
    // Set directly rather than typed, so the e-mail is valid before the password steps and the
    // button depends on the password from here on.
    field(FirstScreen::LOGIN_EMAIL_FIELD)->setInputString("ann@example.org");
    EXPECT_FALSE(shown("cmp_invalid_cross_3")) << "nothing marked before the password is edited";

    type(field(FirstScreen::LOGIN_PASSWORD_FIELD), "12345");
    EXPECT_TRUE(shown("cmp_invalid_cross_3"));
    EXPECT_TRUE(shown("loc_invalid_password"));
    EXPECT_FALSE(enabled(FirstScreen::LOGIN_SUBMIT));
    // Appended to "12345" this gives six bytes, the shortest password accepted.
    type(field(FirstScreen::LOGIN_PASSWORD_FIELD), "6");
    EXPECT_FALSE(shown("cmp_invalid_cross_3"));
    EXPECT_TRUE(enabled(FirstScreen::LOGIN_SUBMIT));

    // Three two-byte characters are six bytes.
    erase(field(FirstScreen::LOGIN_PASSWORD_FIELD), 6);
    // Two characters of two bytes are 4 bytes, still too short. The third one below brings them to
    // 6.
    type(field(FirstScreen::LOGIN_PASSWORD_FIELD), "\xC3\xA9\xC3\xA9");
    EXPECT_FALSE(enabled(FirstScreen::LOGIN_SUBMIT));
    type(field(FirstScreen::LOGIN_PASSWORD_FIELD), "\xC3\xA9");
    EXPECT_TRUE(enabled(FirstScreen::LOGIN_SUBMIT));

    // The address has 15 characters, so 20 deletes empty the field and the last 5 meet an empty
    // one. An edited empty e-mail is marked, and it blocks the button even though the password is
    // valid.
    erase(field(FirstScreen::LOGIN_EMAIL_FIELD), 20);
    EXPECT_TRUE(shown("cmp_invalid_cross_2"));
    EXPECT_TRUE(shown("loc_invalid_email_2"));
    EXPECT_FALSE(enabled(FirstScreen::LOGIN_SUBMIT));

    // A refused login marks the password, on this layer only.
    view->showInvalidPasswordOrUserName();
    // The password still holds six bytes, so the length rule would not mark it: the mark comes
    // from the refusal.
    EXPECT_TRUE(shown("loc_invalid_password"));
    EXPECT_FALSE(shown("loc_username_exists"));
    EXPECT_FALSE(shown("cmp_invalid_cross_5"));
}

TEST_F(FirstScreenTest, TheSignUpLayerIgnoresTheUserNameUntilTheServerRefusesIt) {
    view->showSignUp();
    EXPECT_TRUE(view->getSignUpLayer()->isVisible());
    EXPECT_TRUE(field(FirstScreen::SIGN_UP_USERNAME_FIELD)->isEditing());
    // The server fills in a proposed name, which hides the placeholder: a label says what it is.
    engine::Node* label = view->getObject("loc_username");
    ASSERT_NE(label, nullptr);
    // Objects are looked up by name across the view, so the ancestor check proves that the label
    // sits on the sign-up layer.
    EXPECT_TRUE(label->isVisible() && isAncestor(label, view->getSignUpLayer()));
    const engine::Rect box = field(FirstScreen::SIGN_UP_USERNAME_FIELD)->getBoundingBox();
    // The y axis points up: the label's lower edge must lie higher than the field's upper edge.
    EXPECT_GT(label->getBoundingBox().getMinY(), box.getMaxY()) << "above the field";
    // The text begins 15 units to the right of the field's left edge. One unit of tolerance is
    // left for the label's own placing.
    EXPECT_NEAR(label->getBoundingBox().getMinX(), box.getMinX() + 15, 1) << "where the field's text starts";
    CursorTextField* email = field(FirstScreen::SIGN_UP_EMAIL_FIELD);
    email->setInputString("ann@example.org");
    EXPECT_FALSE(email->isEnabled()) << "the checked e-mail is not editable";
    // Goes the same way as real typing, so it shows that the disabled field refuses input and not
    // merely that its flag is set.
    type(email, "x");
    EXPECT_EQ(email->getText(), "ann@example.org");

    type(field(FirstScreen::SIGN_UP_PASSWORD_FIELD), "secret");
    EXPECT_TRUE(enabled(FirstScreen::SIGN_UP_SUBMIT)) << "with an empty user name";
    EXPECT_FALSE(shown("loc_username_exists"));

    // The same call as in the login test, but with the sign-up layer visible it marks the user
    // name and leaves the login password's label alone.
    view->showInvalidPasswordOrUserName();
    EXPECT_TRUE(shown("loc_username_exists"));
    EXPECT_TRUE(shown("cmp_invalid_cross_5"));
    EXPECT_FALSE(shown("loc_invalid_password"));
    type(field(FirstScreen::SIGN_UP_USERNAME_FIELD), "a");
    EXPECT_FALSE(shown("loc_username_exists")) << "the next keystroke checks again";

    // "secret" loses one letter and drops to 5 bytes, one short of the minimum.
    erase(field(FirstScreen::SIGN_UP_PASSWORD_FIELD), 1);
    EXPECT_TRUE(shown("loc_password_too_short"));
    EXPECT_TRUE(shown("cmp_invalid_cross_6"));
    EXPECT_FALSE(enabled(FirstScreen::SIGN_UP_SUBMIT));
}

TEST_F(FirstScreenTest, TheForgottenPasswordLayerTakesTheLoginEmailAndMarksItAtOnce) {
    view->showLogin();
    field(FirstScreen::LOGIN_EMAIL_FIELD)->setInputString("ann");
    // Copies the login e-mail into the reset field and checks it at once, without waiting for an
    // edit as the login layer does.
    view->showForgotPassword();
    EXPECT_TRUE(view->getForgotPasswordLayer()->isVisible());
    EXPECT_FALSE(view->getLoginLayer()->isVisible());
    EXPECT_EQ(field(FirstScreen::RESET_EMAIL_FIELD)->getText(), "ann");
    EXPECT_TRUE(shown("cmp_invalid_cross_7")) << "unedited, yet marked";
    EXPECT_TRUE(shown("loc_invalid_email_4"));
    EXPECT_FALSE(enabled(FirstScreen::RESET_SUBMIT));

    type(field(FirstScreen::RESET_EMAIL_FIELD), "@example.org");
    EXPECT_FALSE(shown("cmp_invalid_cross_7"));
    EXPECT_TRUE(shown("loc_forgot_password"));
    EXPECT_TRUE(enabled(FirstScreen::RESET_SUBMIT));

    // Back from here is the login layer again, with its flags cleared: no marks until edited.
    type(field(FirstScreen::LOGIN_PASSWORD_FIELD), "1");
    // Goes back one layer per call: from the forgotten password to the login here, and from the
    // login to the first layer with the second call below.
    view->showFirstScreen();
    EXPECT_TRUE(view->getLoginLayer()->isVisible());
    EXPECT_FALSE(view->getForgotPasswordLayer()->isVisible());
    EXPECT_FALSE(field(FirstScreen::LOGIN_PASSWORD_FIELD)->hasBeenEdited());
    // Forces a new check. The one-byte password is still invalid, so the cross stays away only
    // because the edited flag is cleared.
    view->setEnabled(true);
    EXPECT_FALSE(shown("cmp_invalid_cross_3"));

    view->showFirstScreen();
    EXPECT_TRUE(view->getFirstLayer()->isVisible());
    EXPECT_FALSE(view->getLoginLayer()->isVisible());
    EXPECT_FALSE(shown(FirstScreen::BACK_BUTTON));
}

TEST_F(FirstScreenTest, TheWideButtonNameStandsForTheOneOnTheVisibleLayer) {
    // Two buttons share this name on different layers. The pointer is taken before the switch,
    // since the same lookup gives another button afterwards.
    engine::Node* guest = view->getObject(FirstScreen::WIDE_BUTTON);
    ASSERT_NE(guest, nullptr);
    EXPECT_TRUE(isAncestor(guest, view->getFirstLayer()));
    view->showLogin();
    engine::Node* forgot = view->getObject(FirstScreen::WIDE_BUTTON);
    EXPECT_TRUE(isAncestor(forgot, view->getLoginLayer()));
    // Both follow the view's enabling.
    view->setEnabled(false);
    // This button's layer is hidden by now, yet it is disabled together with the visible one.
    EXPECT_FALSE(static_cast<engine::MenuItem*>(guest)->isEnabled());
    EXPECT_FALSE(static_cast<engine::MenuItem*>(forgot)->isEnabled());
}

TEST_F(FirstScreenTest, ShowingTheKeyboardLiftsThePanelOnlyWhenTheKeyboardWouldCoverIt) {
    const float start = view->getPositionY();
    ASSERT_FLOAT_EQ(start, DisplayHelper::getVerticalAlignOffset());
    const float bottom = view->getObject(FirstScreen::PANEL)->getBoundingBox().getMinY();
    // Sets the height that the faked Java call reports. The value is an int32_t to match the "()I"
    // signature, and it has to be set before keyboardShown reads it.
    auto keyboard = [](int height) {
        java::registerValue(java::classPath("QMActivity"), "getKeyboardHeight", "()I", int32_t(height));
    };
    // The panel's bottom edge lies at the keyboard plus the margin: the view stays.
    keyboard(static_cast<int>(bottom - FirstScreen::KEYBOARD_MARGIN));
    view->keyboardShown();
    // The flag records that the keyboard is up, even when the view did not have to move.
    EXPECT_TRUE(view->isKeyboardShifted());
    EXPECT_FLOAT_EQ(view->getPositionY(), start);
    view->keyboardHidden();
    EXPECT_FALSE(view->isKeyboardShifted());

    // A taller keyboard: the panel's bottom goes to the keyboard's top plus the margin, but the
    // field being typed into stays below the top of the screen.
    keyboard(300);
    view->keyboardShown();
    const float lift = view->getPositionY() - start;
    // No field has been opened in this test so far, so the lift is the full distance. With a
    // bottom of 200 and a margin of 20, say, it would be 300 + 20 - 200 = 120.
    EXPECT_FLOAT_EQ(lift, 300 + FirstScreen::KEYBOARD_MARGIN - bottom);
    view->keyboardHidden();
    EXPECT_FLOAT_EQ(view->getPositionY(), start);

    field(FirstScreen::EMAIL_FIELD)->openKeyboard();
    // The limit on the lift is measured from the active field, so that must be the e-mail field
    // before the keyboard is reported.
    ASSERT_EQ(view->getActiveTextField(), field(FirstScreen::EMAIL_FIELD));
    keyboard(600);
    view->keyboardShown();
    const float top = field(FirstScreen::EMAIL_FIELD)->getBoundingBox().getMaxY();
    // Here the limit wins over the keyboard's height. It fixes the position itself, not the
    // distance from start: the field's top edge ends one margin below the top of the screen.
    EXPECT_FLOAT_EQ(view->getPositionY(), view->getContentSize().height - top - FirstScreen::KEYBOARD_MARGIN);
}

}  // namespace
}  // namespace pool::testing
