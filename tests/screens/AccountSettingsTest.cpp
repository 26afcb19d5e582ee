// The account settings against a scripted server: the save buttons' rules and the password
// errors as the player types, the members of each update and the texts of each outcome, the
// display name that follows the user name only without a linked social-network account, the
// social-network link and unlink rebuilding the view with what the fields held, and the ways out.
#include <json/value.h>

#include "core/ConfigStore.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "net/ServerClientFixture.h"
#include "screens/StartScreenFixture.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/shop/AvatarScreenState.h"
#include "screens/start/AccountSettingsScreen.h"
#include "screens/start/AccountSettingsScreenState.h"
#include "ui/CursorTextField.h"

namespace pool::testing {
namespace {

using View = AccountSettingsScreen;
// The Java class whose static calls SetUp answers by name and signature. The tests later count the
// calls to its "logout".
const std::string ADAPTER = java::classPath("web/FacebookAdapter");
// The scripted paths spell this id out as "/users/41", and the scripted player details carry "id":
// 41, so a change here has to be made in those literals too.
constexpr int USER = 41;

// SetUp puts the stored texts, the Java replies and the peer's first answer in place. A test then
// calls player() to choose a linked or unlinked account, scripts whatever the opening will ask
// for, and calls open(). The helpers go through view(), so they follow the settings when these are
// rebuilt.
class AccountSettingsTest : public StartScreenFixture {
  protected:
    void SetUp() override {
        StartScreenFixture::SetUp();
        addBuiltPackage();
        const std::string texts = readSourceFile("assets/sql/display-texts-account.sql");
        // Runs the file one statement at a time. The cut keeps the semicolon and drops the line
        // break: for "A;\nB;\n" the first end is 1, substr(0, 2) gives "A;" and the next search
        // starts at 3. Text after the last ";\n" is not run, so the file's final statement needs
        // its line break.
        for (size_t at = 0, end; (end = texts.find(";\n", at)) != std::string::npos; at = end + 2)
            exec(texts.substr(at, end - at + 1));
        // The number in a refusal picks its text: a reply of {"error": 10201} is shown through the
        // row error_10201.
        addText("error_10201", "en", "That user name is taken.");
        ServerRequest::setCurrentUserForTests(USER);
        // The view reads its time in microseconds from the fixture's clock, so 2 s and 5 µs give
        // 2000005. The cast comes before the multiplication so that the product is formed in 64
        // bits.
        BasicScreen::setClock([this] { return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec; });
        // The stored name and e-mail are what the fields show on opening and what decides whether
        // an edit counts as a change.
        BasicPlayer::setUsername("ann");
        BasicPlayer::setEmail("ann@example.org");
        java::registerValue(ADAPTER, "logout", "()V", {});
        // The login call returns without reporting anything. A test that links an account has to
        // deliver the success itself.
        java::registerValue(ADAPTER, "login", "()V", {});
        java::registerValue(ADAPTER, "getAccessToken", "()Ljava/lang/String;", std::string("tok-1"));
        java::registerValue(ADAPTER, "getUserProperty", "(Ljava/lang/String;)Ljava/lang/String;",
                            std::string("9001"));
        // The answer to the look for an earlier link, which is made when an unlinked player opens
        // the settings. It says no, so the view stays unlinked.
        peer->script("GET", "/user_details", TestPeer::Reply{200, R"({"has_linked_facebook": false})"});
        // The state that back() has to lead to. The last test checks it, then clears it to see the
        // fallback.
        ScreenState::storeState(ReportScreenState::getInstance());
    }
    void TearDown() override {
        // Gives requests still under way 20 ms to finish before the base fixture is taken down.
        TestPeer::stepFor(std::chrono::milliseconds(20));
        StartScreenFixture::TearDown();
    }

    // An empty socialId makes an unlinked player. Call this before open(), because the view is
    // built with either the connect or the logout object according to the link. The pointer
    // returned lets a test read the name and the link after an update.
    static Player* player(const std::string& socialId) {
        Player* me = Player::create(USER, "ann", socialId);
        BasicPlayer::addPlayer(me);
        return me;
    }
    // The settings shown and taking input, the prior-link check answered.
    void open() {
        ScreenState::changeState(AccountSettingsScreenState::getInstance());
        ASSERT_TRUE(until([] { return settled(); })) << "the account settings were not shown";
    }
    // The conditions run from the weakest to the strongest: a view exists, it is running, its
    // fields are built, it takes input. While one view is being replaced by another this is false,
    // so waiting on it bridges the gap.
    static bool settled() {
        View* v = AccountSettingsScreenState::getView();
        return v && v->isRunning() && v->getField(View::USERNAME_FIELD) && v->isEnabled();
    }
    // Asked anew on each use, since linking, unlinking and the avatar shop all replace the view. A
    // pointer kept from before such a step is good only for comparing.
    static View* view() { return AccountSettingsScreenState::getView(); }
    static CursorTextField* field(const char* name) { return view()->getField(name); }
    static std::string text(const char* name) { return view()->getFieldText(name); }
    // Typing as the keyboard does: the text changes and the view hears of it.
    static void type(const char* name, const std::string& text) {
        // The keyboard has to be opened first so that the dispatcher's text reaches this field.
        // The text is added to what the field holds: typing "x" into "ann" gives "annx".
        field(name)->openKeyboard();
        engine::IMEDispatcher::getInstance()->dispatchInsertText(text);
    }
    static void replace(const char* name, const std::string& text) {
        // Emptied first because type() appends. Setting the string does not tell the view, only
        // the typing after it does, so a test that replaces with "" and then reads a button calls
        // textChanged() itself.
        field(name)->setInputString("");
        type(name, text);
    }
    static bool enabled(const char* name) {
        // A name the view does not have, or an object that is no menu item, gives null here and
        // counts as not enabled.
        auto* item = dynamic_cast<engine::MenuItem*>(view()->getObject(name));
        return item && item->isEnabled();
    }
    static bool shown(const char* name) {
        // Looks at the object's own flag only and does not ask its parents. An object that was not
        // built counts as not shown.
        engine::Node* node = view()->getObject(name);
        return node && node->isVisible();
    }
    // Does what a press leads to without a touch: the current state executes the item and the
    // state it returns is entered. Whether the item is enabled is not asked here, so tests check
    // that separately. The returned state lets a test see where the press led.
    static ScreenState* press(const char* name) {
        auto* item = dynamic_cast<engine::MenuItem*>(view()->getObject(name));
        EXPECT_NE(item, nullptr) << name;
        ScreenState* next = ScreenState::getCurrentState()->execute(item);
        ScreenState::changeState(next);
        return next;
    }
    // The body of the newest request to the path. With no request it is a null value, for which
    // isMember() is false and asString() is empty.
    Json::Value lastBody(const std::string& path) {
        auto calls = peer->received(path);
        return calls.empty() ? Json::Value() : parseJson(calls.back().body);
    }
    // A request that has arrived is not yet answered, so this also waits until no dialog is left
    // on the view. The count runs from the start of the test, not from the last press.
    bool answered(const std::string& path, size_t count) {
        return until([&] { return peer->count(path) >= count && settledDialogs(); });
    }
    static bool settledDialogs() { return view() && view()->getChildByTag(BasicScreen::DIALOG_TAG) == nullptr; }
    static std::string dialogText() { return lastDialog().text; }
};

TEST_F(AccountSettingsTest, SaveButtonsFollowTheRulesAsThePlayerTypes) {
    // The rows fit one rule: an empty text passes, and otherwise the first @ needs at least one
    // character on either side. So "x@@" passes, its second @ being the character after the first,
    // while "ann@" does not.
    const struct {
        const char* email;
        bool valid;
    } emails[] = {
        {"", true},          {"a@b", true},      {"a@b@c", true}, {"@b.org", false},
        {"ann@", false},     {"ann.org", false}, {"x@@", true},
    };
    for (const auto& c : emails) EXPECT_EQ(View::isValidEmail(c.email), c.valid) << c.email;

    player("");
    open();
    EXPECT_EQ(text(View::USERNAME_FIELD), "ann");
    EXPECT_EQ(text(View::EMAIL_FIELD), "ann@example.org");
    EXPECT_FALSE(enabled(View::SAVE_ACCOUNT_BUTTON)) << "nothing changed";
    EXPECT_FALSE(enabled(View::SAVE_PASSWORD_BUTTON));
    EXPECT_FALSE(shown(View::PASSWORD_MISMATCH));
    EXPECT_FALSE(shown(View::PASSWORD_TOO_SHORT));
    EXPECT_EQ(view()->getObject(View::FRIENDS_PLAYING), nullptr);
    EXPECT_EQ(view()->getObject(View::FACEBOOK_LOGOUT), nullptr) << "not linked";
    EXPECT_NE(view()->getObject(View::FACEBOOK_CONNECT), nullptr);

    // Clearing the e-mail is allowed; a bad one is not; the stored texts typed back are no change.
    replace(View::EMAIL_FIELD, "");
    // The replacement typed nothing, so the view is told of the change by hand before its button
    // is read.
    view()->textChanged();
    EXPECT_TRUE(enabled(View::SAVE_ACCOUNT_BUTTON));
    replace(View::EMAIL_FIELD, "@example.org");
    EXPECT_FALSE(enabled(View::SAVE_ACCOUNT_BUTTON));
    replace(View::EMAIL_FIELD, "ann@example.org");
    EXPECT_FALSE(enabled(View::SAVE_ACCOUNT_BUTTON));
    // The name becomes "anna", which differs from the stored "ann", while the e-mail is back at
    // its stored text.
    type(View::USERNAME_FIELD, "a");
    EXPECT_TRUE(enabled(View::SAVE_ACCOUNT_BUTTON));

    // Cancel puts the stored texts back without a text change: the button keeps its state until
    // the next enabling.
    press(View::CANCEL_ACCOUNT_BUTTON);
    EXPECT_EQ(text(View::USERNAME_FIELD), "ann");
    EXPECT_TRUE(enabled(View::SAVE_ACCOUNT_BUTTON));
    view()->setEnabled(true);
    EXPECT_FALSE(enabled(View::SAVE_ACCOUNT_BUTTON));

    // Six characters is the shortest password accepted. Five equal ones are too short but no
    // mismatch, and six against five is only a mismatch. Two empty fields show neither message,
    // yet there is nothing to save.
    const struct {
        const char* password;
        const char* repeated;
        bool tooShort, mismatch, save;
    } passwords[] = {
        {"12345", "12345", true, false, false},
        {"123456", "12345", false, true, false},
        {"123456", "123456", false, false, true},
        {"", "", false, false, false},
    };
    for (const auto& c : passwords) {
        SCOPED_TRACE(c.password);
        field(View::PASSWORD_FIELD)->setInputString("");
        // The repeated text is set silently and first, so the single text change that follows
        // finds both fields as the row has them.
        field(View::REPEAT_PASSWORD_FIELD)->setInputString(c.repeated);
        if (*c.password)
            type(View::PASSWORD_FIELD, c.password);
        else
            view()->textChanged();
        EXPECT_EQ(shown(View::PASSWORD_TOO_SHORT), c.tooShort);
        EXPECT_EQ(shown(View::PASSWORD_MISMATCH), c.mismatch);
        EXPECT_EQ(enabled(View::SAVE_PASSWORD_BUTTON), c.save);
    }
    EXPECT_TRUE(field(View::PASSWORD_FIELD)->getTextField() != nullptr);
    press(View::CANCEL_PASSWORD_BUTTON);
    EXPECT_EQ(text(View::PASSWORD_FIELD), "");
    EXPECT_EQ(text(View::REPEAT_PASSWORD_FIELD), "");
}

TEST_F(AccountSettingsTest, SavingTheDetailsSendsWhatChangedAndTellsTheOutcome) {
    Player* me = player("");
    open();
    // An invalid e-mail sends nothing, even by the enter key.
    replace(View::EMAIL_FIELD, "ann.org");
    // Enter starts a save without the save button, so the e-mail rule has to hold on this path as
    // well.
    field(View::EMAIL_FIELD)->openKeyboard();
    engine::IMEDispatcher::getInstance()->dispatchKeyEnter();
    // Nothing marks a request that is not made, so the peer gets 30 ms to receive one before the
    // count is read.
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_EQ(peer->count("/users/41"), 0u);

    // A refused name: the error for 3 s, the fields as typed, nothing stored.
    peer->script("PUT", "/users/41", TestPeer::Reply{422, R"({"error": 10201})"});
    replace(View::EMAIL_FIELD, "");
    replace(View::USERNAME_FIELD, "bob");
    field(View::EMAIL_FIELD)->openKeyboard();
    engine::IMEDispatcher::getInstance()->dispatchKeyEnter();
    EXPECT_EQ(dialogText(), "Saving your details...");
    // Returning the same state means staying. Leaving now would drop the view that is to show the
    // outcome.
    EXPECT_EQ(AccountSettingsScreenState::getInstance()->back(), AccountSettingsScreenState::getInstance())
        << "the back key waits for the answer";
    ASSERT_TRUE(until([] { return lastDialog().text == "That user name is taken."; }));
    EXPECT_EQ(lastDialog().kind, BasicScreen::ERROR_DIALOG);
    EXPECT_FLOAT_EQ(lastDialog().duration, 3.0f);
    const Json::Value refused = lastBody("/users/41");
    EXPECT_EQ(refused["username"].asString(), "bob");
    EXPECT_FALSE(refused.isMember("email")) << "an empty e-mail is not sent";
    EXPECT_FALSE(refused.isMember("password"));
    EXPECT_EQ(BasicPlayer::getUsername(), "ann");
    EXPECT_EQ(text(View::USERNAME_FIELD), "bob");

    // Accepted: the name and the display name follow; the stored e-mail stays and is shown again.
    ASSERT_TRUE(until([] { return settledDialogs() && view()->isEnabled(); }));
    peer->script("PUT", "/users/41", TestPeer::Reply{200, "{}"});
    press(View::SAVE_ACCOUNT_BUTTON);
    ASSERT_TRUE(until([] { return lastDialog().text == "Your details have been saved."; }));
    EXPECT_EQ(lastDialog().kind, BasicScreen::SUCCESS_DIALOG);
    EXPECT_EQ(BasicPlayer::getUsername(), "bob");
    EXPECT_EQ(BasicPlayer::getEmail(), "ann@example.org");
    EXPECT_EQ(text(View::EMAIL_FIELD), "ann@example.org") << "the stored e-mail, not an empty field";
    // The player was created without a social id, so the display name takes the new user name.
    EXPECT_EQ(me->getName(), "bob");

    // A new e-mail is sent and stored.
    ASSERT_TRUE(until([] { return settledDialogs() && view()->isEnabled(); }));
    EXPECT_FALSE(enabled(View::SAVE_ACCOUNT_BUTTON)) << "what is shown is what is stored";
    replace(View::EMAIL_FIELD, "bob@example.org");
    press(View::SAVE_ACCOUNT_BUTTON);
    // The third update of this test: the refused one, the accepted one and this one.
    ASSERT_TRUE(answered("/users/41", 3));
    EXPECT_EQ(lastBody("/users/41")["email"].asString(), "bob@example.org");
    EXPECT_EQ(BasicPlayer::getEmail(), "bob@example.org");

    // A server failure the central handling takes shows nothing here.
    peer->script("PUT", "/users/41", TestPeer::Reply{500, "{}"});
    // Answers a status check made because of the 500, so that the server counts as up.
    peer->script("GET", "/status", TestPeer::Reply{200, R"({"status":"up"})"});
    replace(View::USERNAME_FIELD, "carl");
    // Holds the view past the failure, whose handling may leave the settings. The dialog below is
    // read from this pointer and not through view().
    engine::RefPtr<View> settings(view());
    press(View::SAVE_ACCOUNT_BUTTON);
    ASSERT_TRUE(until([&] { return peer->count("/users/41") == 4; }));
    // Leaves time for an error dialog to appear. The wait dialog still being the last one shows
    // that none did.
    TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(settings->getLastDialog()->kind, BasicScreen::WAIT_DIALOG) << "no error of its own";
    EXPECT_EQ(BasicPlayer::getUsername(), "bob");
}

TEST_F(AccountSettingsTest, ALinkedPlayerKeepsTheDisplayNameAndAPasswordChangeEmptiesItsFields) {
    Player* me = player("9001");
    // Unlike the user name, so that a save overwriting the display name would be seen.
    me->setName("Ann Social");
    // Scripted before open(), since opening the settings of a linked player asks for the friends.
    // The two entries become the 2 in the label.
    peer->script("POST", "/friends_last_action_time", TestPeer::Reply{200, R"({"u": [{"id": 5}, {"id": 6}]})"});
    open();
    EXPECT_EQ(peer->count("/user_details"), 0u) << "linked: no check for an earlier link";
    // The label is built only when the friends' answer is in, which can be after the view has
    // settled.
    ASSERT_TRUE(until([] { return view()->getObject(View::FRIENDS_PLAYING) != nullptr; }));
    EXPECT_EQ(dynamic_cast<engine::Label*>(view()->getObject(View::FRIENDS_PLAYING))->getString(),
              "Friends playing: 2");
    EXPECT_EQ(lastBody("/friends_last_action_time")["fb_access_token"].asString(), "tok-1");
    EXPECT_EQ(view()->getObject(View::FACEBOOK_CONNECT), nullptr);

    peer->script("PUT", "/users/41", TestPeer::Reply{200, "{}"});
    type(View::USERNAME_FIELD, "x");
    press(View::SAVE_ACCOUNT_BUTTON);
    ASSERT_TRUE(answered("/users/41", 1));
    EXPECT_EQ(BasicPlayer::getUsername(), "annx");
    EXPECT_EQ(me->getName(), "Ann Social") << "the social network names a linked player";

    type(View::PASSWORD_FIELD, "secret-pw");
    type(View::REPEAT_PASSWORD_FIELD, "secret-pw");
    ASSERT_TRUE(enabled(View::SAVE_PASSWORD_BUTTON));
    // Enter in this field saves the password, as enter in the e-mail field saves the details.
    field(View::REPEAT_PASSWORD_FIELD)->openKeyboard();
    engine::IMEDispatcher::getInstance()->dispatchKeyEnter();
    EXPECT_EQ(dialogText(), "Saving your new password...");
    ASSERT_TRUE(until([] { return lastDialog().text == "Your password has been changed."; }));
    // Both kinds of update go to the same path and differ only in their members. A password change
    // must not carry the name or the e-mail along.
    const Json::Value sent = lastBody("/users/41");
    EXPECT_EQ(sent["password"].asString(), "secret-pw");
    EXPECT_FALSE(sent.isMember("username"));
    EXPECT_FALSE(sent.isMember("email"));
    EXPECT_EQ(text(View::PASSWORD_FIELD), "");
    EXPECT_EQ(text(View::REPEAT_PASSWORD_FIELD), "");
    EXPECT_FALSE(enabled(View::SAVE_PASSWORD_BUTTON));
}

TEST_F(AccountSettingsTest, UnlinkingClearsTheLinkOnlyWhenTheServerDidAndTheViewComesBackUnlinked) {
    Player* me = player("9001");
    peer->script("POST", "/friends_last_action_time", TestPeer::Reply{200, R"({"u": []})"});
    open();
    // An unsaved text that has to survive the rebuild at the end of this test.
    type(View::PASSWORD_FIELD, "half");

    // Refused: still linked, the error shown, the view given back.
    peer->script("POST", "/users/unlink_facebook", TestPeer::Reply{422, R"({"error": 10603})"});
    addText("error_10603", "en", "No social network account is linked.");
    // The same button unlinks a linked player and links an unlinked one.
    press(View::FACEBOOK_BUTTON);
    EXPECT_EQ(dialogText(), "Unlinking your social network account...");
    ASSERT_TRUE(until([] { return lastDialog().text == "No social network account is linked."; }));
    EXPECT_EQ(me->getFacebookId(), "9001");
    // The logout on the Java side waits for the server's consent. Otherwise a refusal would leave
    // the player linked here but logged out there.
    EXPECT_EQ(java::JavaRegistry::getInstance().callsTo("logout").size(), 0u);
    ASSERT_TRUE(until([] { return settledDialogs() && view()->isEnabled(); }));

    // Unlinked, but the player's details fail: the view still comes back, unlinked, with the texts.
    peer->script("POST", "/users/unlink_facebook", TestPeer::Reply{200, "{}"});
    peer->script("GET", "/player_details", TestPeer::Reply{422, R"({"error": 10001})"});
    View* before = view();
    press(View::FACEBOOK_BUTTON);
    // A different pointer is not enough, as view() can be null or still building between the two
    // views. settled() makes sure the new one can be read.
    ASSERT_TRUE(until([&] { return view() != before && settled(); }));
    EXPECT_EQ(me->getFacebookId(), "");
    EXPECT_GE(java::JavaRegistry::getInstance().callsTo("logout").size(), 1u);
    EXPECT_EQ(peer->received("/player_details").back().params.count("ids"), 1u);
    EXPECT_NE(view()->getObject(View::FACEBOOK_CONNECT), nullptr);
    EXPECT_EQ(view()->getObject(View::FACEBOOK_LOGOUT), nullptr);
    EXPECT_EQ(text(View::PASSWORD_FIELD), "half");
}

TEST_F(AccountSettingsTest, ALinkRebuildsTheViewWithAllFourTextsAndAFailedDetailsFetchChangesNothing) {
    Player* me = player("");
    open();
    ASSERT_EQ(peer->count("/user_details"), 1u) << "an unlinked player's link made elsewhere is looked for";
    type(View::USERNAME_FIELD, "z");
    type(View::EMAIL_FIELD, "m");
    type(View::PASSWORD_FIELD, "unsaved-pw");
    type(View::REPEAT_PASSWORD_FIELD, "unsaved");

    peer->script("POST", "/users/link_facebook", TestPeer::Reply{200, R"({"facebook_id": "9001"})"});
    peer->script("GET", "/matches", TestPeer::Reply{200, "{}"});
    // The id has to be that of USER for the details to be the current player's.
    peer->script("GET", "/player_details", TestPeer::Reply{200, R"({"u": [{"id": 41, "n": "Ann Social", "fb": "9001"}]})"});
    peer->script("POST", "/friends_last_action_time", TestPeer::Reply{200, R"({"u": [{"id": 5}]})"});
    View* before = view();
    press(View::FACEBOOK_BUTTON);
    // Reports the login's success as the Java side would. It follows the press, which is what asks
    // for the login.
    Java_com_quillmoor_common_web_FacebookAdapter_facebookSuccessDelegate(nullptr, nullptr, "");
    ASSERT_TRUE(until([&] { return view() != before && settled(); }));
    EXPECT_EQ(me->getFacebookId(), "9001");
    EXPECT_EQ(text(View::USERNAME_FIELD), "annz");
    EXPECT_EQ(text(View::EMAIL_FIELD), "ann@example.orgm");
    EXPECT_EQ(text(View::PASSWORD_FIELD), "unsaved-pw");
    EXPECT_EQ(text(View::REPEAT_PASSWORD_FIELD), "unsaved");
    EXPECT_NE(view()->getObject(View::FACEBOOK_LOGOUT), nullptr);
    EXPECT_EQ(view()->getObject(View::FACEBOOK_CONNECT), nullptr);
    EXPECT_GE(peer->count("/matches"), 1u) << "the matches are refreshed";
    // The friends are asked for once the view is linked, so the request may still be on its way
    // when the view has settled.
    EXPECT_TRUE(until([this] { return peer->count("/friends_last_action_time") == 1; }));

    // A failed details fetch after a link shows and changes nothing.
    View* linked = view();
    peer->script("GET", "/player_details", TestPeer::Reply{422, R"({"error": 10001})"});
    // Called directly with no response and no success, the form a failed fetch takes. The view
    // must remain the same object, not an equal new one.
    AccountSettingsScreenState::getInstance()->fetchPlayerDetailsCompletion(nullptr, false);
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_EQ(view(), linked);
}

TEST_F(AccountSettingsTest, BackReturnsToTheStoredStateAndTheAvatarShopComesBackToAFreshView) {
    player("");
    open();
    type(View::USERNAME_FIELD, "unsaved");
    peer->script("GET", "/avatars", TestPeer::Reply{200, "[]"});
    EXPECT_EQ(press(View::CHANGE_AVATAR_BUTTON), AvatarScreenState::getInstance());
    // Once the shop's view is in and takes input, its back button leads back.
    ASSERT_TRUE(until([] {
        // Three things have to hold: the shop is the current screen by name, the old settings view
        // is gone, and the shop takes input. Going back earlier could meet a change of screens
        // still under way.
        BasicScreen* shop = BasicScreen::getCurrentScreen();
        return ScreenState::getCurrentScreenName() == "select_avatar" && view() == nullptr && shop && shop->isEnabled();
    }));
    ScreenState::changeState(AvatarScreenState::getInstance()->back());
    ASSERT_TRUE(until([] { return settled(); }));
    // Coming back from the shop builds the view from the stored details, unlike the rebuild after
    // a link or an unlink, which carries the typed texts over.
    EXPECT_EQ(text(View::USERNAME_FIELD), "ann") << "the stored name, not the unsaved edit";
    // back() only names the next state and does not enter it, so it can be asked again below after
    // the stored state is cleared.
    EXPECT_EQ(AccountSettingsScreenState::getInstance()->back(), ReportScreenState::getInstance());
    ScreenState::storeState(nullptr);
    EXPECT_EQ(AccountSettingsScreenState::getInstance()->back(), PesterScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
