// The controllers of the entry view against a scripted server on loopback: the e-mail check's
// routing, the three sign-ins and their refusals, the password reset, the back key, and the
// sign-out from elsewhere, which sends the queued shots first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Database.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "java/JavaRegistry.h"
#include "net/ServerClientFixture.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "screens/StartScreenFixture.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/ForgotPasswordScreenState.h"
#include "screens/start/LoginScreenState.h"
#include "screens/start/SignupScreenState.h"
#include "ui/CursorTextField.h"
#include "ui/FailedResponse.h"

namespace pool::testing {
namespace {

// One answer serves the guest sign-in, the login and the sign-up; its id 42 is the user expected
// to be current afterwards.
const char* const SIGN_IN_ANSWER = R"({"id": 42, "auth_token": "t0k3n", "email": "ann@example.org",
    "username": "ann", "u": [{"id": 42, "n": "ann", "xp": 0}], "cid": 1, "rv": [], "cr": [1, 2, 3],
    "bt": [0, 0, 0], "ac": [], "conf": {}, "wl": []})";

// Another screen of the game, from which the entry view is entered.
class Elsewhere : public ScreenState {
  public:
    // Returns itself, so it stays in place without a view and leads nowhere.
    ScreenState* show() override { return this; }
};

class EntryControllersTest : public StartScreenFixture {
  protected:
    // The answers are scripted before the server client is initialised, so requests made from then
    // on find them. The tests then start on a neutral screen, which makes entering the first
    // screen a real change of state.
    void SetUp() override {
        StartScreenFixture::SetUp();
        addBuiltPackage();
        peer.script("GET", "/status", TestPeer::Reply{200, R"({"status": "up"})"});
        peer.script("GET", "/player_stats", TestPeer::Reply{200, "{}"});
        peer.script("GET", "/config_updates_all", TestPeer::Reply{200, "{}"});
        // The peer's address already ends in a slash, so the status path is appended without one.
        ServerRequest::init(20, peer.url(), peer.url() + "status", false);
        // Takes the place of the Java analytics call. Each event is kept as its name, a blank and
        // its JSON, which the tests search as plain text.
        java::JavaRegistry::getInstance().registerMethod(
            java::classPath("analytics/AnalyticsAdapter"), "log", "(ILjava/lang/String;Ljava/lang/String;)V",
            [this](const java::JArgs& args) {
                analytics.push_back(std::get<std::string>(args[1]) + " " +
                                    parseJson(std::get<std::string>(args[2])).toStyledString());
                // The Java method returns void, so an empty value is handed back.
                return java::JValue();
            });
        // Dialog texts show as their names.
        for (const char* name : {"msg_login_email_check", "msg_login_guest", "msg_login", "msg_login_create",
                                 "msg_user_password_reset", "msg_user_password_reset_sent"})
            addText(name, "en", name);
        elsewhere = new Elsewhere();
        ScreenState::changeState(elsewhere);
    }
    void TearDown() override {
        // Nothing may answer into the next test.
        TestPeer::stepFor(std::chrono::milliseconds(20));
        StartScreenFixture::TearDown();
    }

    // The view appears some frames after the change of state, so this waits until it exists and is
    // running. The helpers below use it without a null check and may be called only after that.
    void enter() {
        ScreenState::changeState(FirstScreenState::getInstance());
        ASSERT_TRUE(TestPeer::stepUntil([] {
            FirstScreen* view = EntryViewState::getView();
            return view && view->isRunning();
        }));
    }
    // Asked for on each use and not kept, because the view does not exist before the entry
    // controllers have shown it.
    static FirstScreen* view() { return EntryViewState::getView(); }
    static CursorTextField* field(const char* name) { return view()->getTextField(name); }
    static bool shown(const char* name) { return view()->getObject(name)->isVisible(); }
    // Text is added to what the field already holds: typing "12345" and later "6" gives "123456".
    static void type(const char* name, const std::string& text) {
        field(name)->openKeyboard();
        engine::IMEDispatcher::getInstance()->dispatchInsertText(text);
    }
    static void enterKey(const char* name) {
        field(name)->openKeyboard();
        engine::IMEDispatcher::getInstance()->dispatchKeyEnter();
    }
    // A press as the view hands it on: the current controller's answer becomes current.
    static void press(const char* name) {
        // The controller is called directly, so a press here takes no account of whether the
        // button is enabled.
        ScreenState::changeState(ScreenState::getCurrentState()->execute(view()->getButton(name)));
    }
    static bool now(ScreenState* state) { return ScreenState::getCurrentState() == state; }
    static const BasicScreen::Dialog& dialog() { return lastDialog(); }
    // lastDialog still describes a dialog after it has gone, so whether one is up has to be read
    // from the view's children.
    static bool dialogUp() { return view()->getChildByTag(BasicScreen::DIALOG_TAG) != nullptr; }

    // The answer is scripted before the press, and the e-mail is appended to the text already in
    // the field.
    void checkEmail(const std::string& email, TestPeer::Reply answer) {
        peer.script("GET", "/user_email_exists", answer);
        type(FirstScreen::EMAIL_FIELD, email);
        press(FirstScreen::EMAIL_SUBMIT);
    }

    // A count query yields exactly one row even for an empty table, so front() has a row to read.
    static int queuedShots() {
        auto rows = Database::getInstance()->query("select count(*) from update_match;", true);
        return Database::toInt(rows->front(), 0);
    }

    // SetUp points the server client at this peer, so its scripts and counts are those of the
    // requests made here.
    TestPeer peer;
    Elsewhere* elsewhere = nullptr;  // kept for the process, like every controller
    std::vector<std::string> analytics;
};

TEST_F(EntryControllersTest, TheEmailCheckLeadsToLoginOrSignUpWithTheFieldsFilledIn) {
    enter();
    // The enter key with an invalid e-mail sends nothing.
    type(FirstScreen::EMAIL_FIELD, "ann");
    // "ann" has no at sign, and the enter key must respect that just as the disabled button does.
    enterKey(FirstScreen::EMAIL_FIELD);
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_EQ(peer.count("/user_email_exists"), 0u);

    checkEmail("@example.org", TestPeer::Reply{200, R"({"exists": true})"});
    EXPECT_EQ(dialog().text, "msg_login_email_check");
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(LoginScreenState::getInstance()); }));
    EXPECT_EQ(peer.received("/user_email_exists").front().params.find("email")->second, "ann@example.org");
    EXPECT_EQ(field(FirstScreen::LOGIN_EMAIL_FIELD)->getText(), "ann@example.org");
    // With the e-mail already filled in, the password is the next thing to type.
    EXPECT_TRUE(field(FirstScreen::LOGIN_PASSWORD_FIELD)->isEditing());
    EXPECT_FALSE(dialogUp());

    // Back to the first layer; an answer without "exists" leads to the sign-up layer.
    press(FirstScreen::BACK_BUTTON);
    ASSERT_TRUE(now(FirstScreenState::getInstance()));
    EXPECT_TRUE(view()->getFirstLayer()->isVisible());
    EXPECT_TRUE(ServerRequest::isLoggedIn() == false);
    peer.script("GET", "/user_email_exists", TestPeer::Reply{200, R"({"username": "ann"})"});
    // The first layer keeps its e-mail, so the press alone repeats the check with the new answer.
    press(FirstScreen::EMAIL_SUBMIT);
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(SignupScreenState::getInstance()); }));
    EXPECT_EQ(field(FirstScreen::SIGN_UP_EMAIL_FIELD)->getText(), "ann@example.org");
    EXPECT_EQ(field(FirstScreen::SIGN_UP_USERNAME_FIELD)->getText(), "ann");

    press(FirstScreen::BACK_BUTTON);
    peer.script("GET", "/user_email_exists", TestPeer::Reply{200, "{}"});
    press(FirstScreen::EMAIL_SUBMIT);
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(SignupScreenState::getInstance()); }));
    // The previous sign-up had filled in "ann"; an answer without a user name must empty the field
    // and not leave the old name there.
    EXPECT_EQ(field(FirstScreen::SIGN_UP_USERNAME_FIELD)->getText(), "");

    // A refused check marks the e-mail on the first layer.
    press(FirstScreen::BACK_BUTTON);
    peer.script("GET", "/user_email_exists", TestPeer::Reply{422, R"({"error": 10203})"});
    press(FirstScreen::EMAIL_SUBMIT);
    ASSERT_TRUE(TestPeer::stepUntil([] { return shown("loc_invalid_email_1"); }));
    EXPECT_TRUE(now(FirstScreenState::getInstance()));
    // The e-mail passes the local rule, so it is the server's refusal that disables the button.
    EXPECT_FALSE(view()->getButton(FirstScreen::EMAIL_SUBMIT)->isEnabled());
}

// A guest sign-in must do three things: make the player current, ask for that player's data, and
// log exactly one registration event with its method.
TEST_F(EntryControllersTest, GuestAndSocialSignInsMoveOnAndLogHowThePlayerRegistered) {
    enter();
    peer.script("POST", "/users/sign_up_guest", TestPeer::Reply{200, SIGN_IN_ANSWER});
    press(FirstScreen::WIDE_BUTTON);
    EXPECT_EQ(dialog().text, "msg_login_guest");
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(PesterScreenState::getInstance()); }));
    EXPECT_EQ(ServerRequest::getCurrentUser(), 42);
    // The statistics request may still be on its way to the peer; so may the signed-in player's
    // configuration (start-up's was asked for before anyone signed in).
    EXPECT_TRUE(TestPeer::stepUntil([&] { return peer.count("/player_stats") == 1u; }));
    EXPECT_TRUE(TestPeer::stepUntil([&] { return peer.count("/config_updates_all") == 1u; }));
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_NE(analytics[0].find("af_complete_registration"), std::string::npos);
    EXPECT_NE(analytics[0].find("\"guest\""), std::string::npos);
    // The method is also kept on the controller, not only written to the event.
    EXPECT_EQ(FirstScreenState::getInstance()->getRegistrationMethod(), "guest");
}

// The guest sign-in has no field of its own, so a refusal is shown as a dialog. The code 10203
// marks the e-mail after an e-mail check; here it must mark nothing, least of all on the hidden
// sign-up layer.
TEST_F(EntryControllersTest, ARefusedGuestSignInIsToldOnTheVisibleLayerAndGivesItBack) {
    enter();
    peer.script("POST", "/users/sign_up_guest", TestPeer::Reply{422, R"({"error": 10203})"});
    press(FirstScreen::WIDE_BUTTON);
    ASSERT_TRUE(TestPeer::stepUntil([] { return dialog().kind == BasicScreen::ERROR_DIALOG; }));
    EXPECT_EQ(dialog().duration, FailedResponse::SECONDS);
    EXPECT_TRUE(view()->getFirstLayer()->isVisible());
    EXPECT_FALSE(shown("loc_username_exists")) << "nothing marked on a hidden layer";
    EXPECT_FALSE(shown("cmp_invalid_cross_5"));
    // The view is expected back only after the dialog has run out, hence the wait before the
    // checks below.
    TestPeer::stepUntil([] { return !dialogUp(); }, 0.25f);
    EXPECT_TRUE(view()->isEnabled());
    EXPECT_TRUE(view()->getButton(FirstScreen::WIDE_BUTTON)->isEnabled());
    EXPECT_TRUE(now(FirstScreenState::getInstance()));
    // The event belongs to a completed registration, so a refusal logs none.
    EXPECT_TRUE(analytics.empty());
}

TEST_F(EntryControllersTest, LoginMarksARefusedPasswordAndSucceedsWithoutARegistrationEvent) {
    enter();
    checkEmail("ann@example.org", TestPeer::Reply{200, R"({"exists": true})"});
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(LoginScreenState::getInstance()); }));

    // The enter key in the e-mail field moves on to the password without sending.
    enterKey(FirstScreen::LOGIN_EMAIL_FIELD);
    // The enter key acts by field: here it passes the keyboard on, in the password field it
    // submits.
    EXPECT_TRUE(field(FirstScreen::LOGIN_PASSWORD_FIELD)->isEditing());
    type(FirstScreen::LOGIN_PASSWORD_FIELD, "12345");
    enterKey(FirstScreen::LOGIN_PASSWORD_FIELD);
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_EQ(peer.count("/users/sign_in"), 0u) << "five bytes: the button is disabled";

    peer.script("POST", "/users/sign_in", TestPeer::Reply{422, R"({"error": 10207})"});
    // The sixth byte makes the password long enough, so the same enter key now sends the request.
    type(FirstScreen::LOGIN_PASSWORD_FIELD, "6");
    enterKey(FirstScreen::LOGIN_PASSWORD_FIELD);
    EXPECT_EQ(dialog().text, "msg_login");
    // The back key does nothing while the dialog is up.
    EXPECT_EQ(LoginScreenState::getInstance()->back(), LoginScreenState::getInstance());
    ASSERT_TRUE(TestPeer::stepUntil([] { return shown("loc_invalid_password"); }));
    EXPECT_TRUE(shown("cmp_invalid_cross_3"));
    EXPECT_FALSE(dialogUp());
    // The fields are called "login" and "password", and the password is the two typed pieces
    // joined together.
    Json::Value body = parseJson(peer.received("/users/sign_in").front().body);
    EXPECT_EQ(body["login"].asString(), "ann@example.org");
    EXPECT_EQ(body["password"].asString(), "123456");

    // Scripting the same path again makes the next sign-in succeed, while the fields still hold
    // the e-mail and password.
    peer.script("POST", "/users/sign_in", TestPeer::Reply{200, SIGN_IN_ANSWER});
    press(FirstScreen::LOGIN_SUBMIT);
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(PesterScreenState::getInstance()); }));
    // The player already had an account, so no registration is logged, unlike after a guest
    // sign-in or a sign-up.
    EXPECT_TRUE(analytics.empty());
}

// The e-mail comes from the check before and cannot be edited here, so only the password and,
// later, the user name are typed.
TEST_F(EntryControllersTest, SignUpSendsThePasswordTwiceAndMarksARefusedUserName) {
    enter();
    checkEmail("ann@example.org", TestPeer::Reply{200, "{}"});
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(SignupScreenState::getInstance()); }));
    type(FirstScreen::SIGN_UP_PASSWORD_FIELD, "secret");

    // The error is a list here, while the other refusals in these tests carry a single number;
    // both forms have to be understood.
    peer.script("POST", "/users/sign_up", TestPeer::Reply{422, R"({"error": [10201]})"});
    press(FirstScreen::SIGN_UP_SUBMIT);
    EXPECT_EQ(dialog().text, "msg_login_create");
    ASSERT_TRUE(TestPeer::stepUntil([] { return shown("loc_username_exists"); }));
    // The sign-up nests its values in "user", whereas the login sends them at the top level.
    Json::Value user = parseJson(peer.received("/users/sign_up").front().body)["user"];
    EXPECT_EQ(user["username"].asString(), "") << "an empty user name is sent";
    EXPECT_EQ(user["email"].asString(), "ann@example.org");
    EXPECT_EQ(user["password"].asString(), "secret");
    EXPECT_EQ(user["password_confirmation"].asString(), "secret");

    peer.script("POST", "/users/sign_up", TestPeer::Reply{200, SIGN_IN_ANSWER});
    type(FirstScreen::SIGN_UP_USERNAME_FIELD, "ann");
    // The enter key in the password field submits like the button does.
    enterKey(FirstScreen::SIGN_UP_PASSWORD_FIELD);
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(PesterScreenState::getInstance()); }));
    // Two requests were sent but only the accepted one is logged, with "email" as its method.
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_NE(analytics[0].find("\"email\""), std::string::npos);
}

// Success and refusal take the same way back and differ only in the dialog. Each round starts and
// ends on the login layer, which is what lets the loop repeat.
TEST_F(EntryControllersTest, AnyResetAnswerReturnsToTheLoginLayerWithItsOutcome) {
    enter();
    checkEmail("ann@example.org", TestPeer::Reply{200, R"({"exists": true})"});
    ASSERT_TRUE(TestPeer::stepUntil([] { return now(LoginScreenState::getInstance()); }));
    const std::pair<TestPeer::Reply, const char*> answers[] = {
        {TestPeer::Reply{200, "{}"}, BasicScreen::SUCCESS_DIALOG},
        {TestPeer::Reply{422, R"({"error": "No such address"})"}, BasicScreen::ERROR_DIALOG},
    };
    for (const auto& [answer, kind] : answers) {
        SCOPED_TRACE(kind);
        // On the login layer this name means the forgotten-password button; on the first layer it
        // was the guest button.
        press(FirstScreen::WIDE_BUTTON);
        ASSERT_TRUE(now(ForgotPasswordScreenState::getInstance()));
        EXPECT_TRUE(view()->getForgotPasswordLayer()->isVisible());
        // The reset takes over the e-mail already given for the login.
        EXPECT_EQ(field(FirstScreen::RESET_EMAIL_FIELD)->getText(), "ann@example.org");
        peer.script("POST", "/users/reset_password/", answer);
        press(FirstScreen::RESET_SUBMIT);
        EXPECT_EQ(dialog().text, "msg_user_password_reset");
        ASSERT_TRUE(TestPeer::stepUntil([] { return now(LoginScreenState::getInstance()); }));
        EXPECT_TRUE(view()->getLoginLayer()->isVisible());
        EXPECT_EQ(dialog().kind, kind);
        EXPECT_EQ(dialog().duration, ForgotPasswordScreenState::RESULT_SECONDS);
        // Lets the result dialog go before the next round presses a button or the last part goes
        // on.
        TestPeer::stepUntil([] { return !dialogUp(); }, 0.25f);
    }
    // The last round was the refusal, and the server's own words are what the dialog shows.
    EXPECT_EQ(dialog().text, "No such address");
    // Back from the forgotten password is the login layer.
    press(FirstScreen::WIDE_BUTTON);
    press(FirstScreen::BACK_BUTTON);
    EXPECT_TRUE(now(LoginScreenState::getInstance()));
    EXPECT_TRUE(view()->getLoginLayer()->isVisible());
}

TEST_F(EntryControllersTest, SigningOutFromElsewhereSendsTheQueuedShotsFirst) {
    ServerRequest::setCurrentUserForTests(42);
    // The first value is the match, which gives the path /play/12, and the third is the 1.5 that
    // comes back as "force_x".
    Database::getInstance()->query("insert into update_match values (12, 1, 1.5, 0.0, 0.25, 0.0, 0.0, -100.0, "
                                   "-100.0, -100);",
                                   false);
    TestPeer::Reply held{200, "{}"};
    // The held answer stops the sign-out halfway, so the state in between can be examined.
    held.held = true;
    peer.script("PUT", "/play/12", held);

    // enter() would not do here: it waits for the view, which must not appear until the shot has
    // been answered.
    ScreenState::changeState(FirstScreenState::getInstance());
    ASSERT_TRUE(TestPeer::stepUntil([this] { return peer.count("/play/12") == 1; }));
    Json::Value shot = parseJson(peer.received("/play/12").front().body);
    EXPECT_DOUBLE_EQ(shot["force_x"].asDouble(), 1.5);
    // Until the server has the shot the player stays signed in and the shot queued.
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(ServerRequest::isLoggedIn());
    // The row is removed only once the server has answered. Deleting it on sending would lose the
    // shot if no answer came.
    EXPECT_EQ(queuedShots(), 1);
    // No entry view yet: showing it early would offer a sign-in while the old player is still
    // signed in.
    EXPECT_EQ(EntryViewState::getView(), nullptr);

    peer.releaseHeld();
    ASSERT_TRUE(TestPeer::stepUntil([] {
        FirstScreen* view = EntryViewState::getView();
        return view && view->isRunning();
    }));
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    // The answer clears the row, and only then does the entry view appear with the player signed
    // out.
    EXPECT_EQ(queuedShots(), 0);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "first_screen");
}

// Counterpart of the test before: the send fails for good, and the sign-out has to finish
// regardless.
TEST_F(EntryControllersTest, AShotTheServerCannotTakeDoesNotHoldUpTheSignOut) {
    ServerRequest::setCurrentUserForTests(42);
    Database::getInstance()->query("insert into update_match values (12, 1, 1.5, 0.0, 0.25, 0.0, 0.0, -100.0, "
                                   "-100.0, -100);",
                                   false);
    // A match the server no longer knows: the server client abandons the send and, with the
    // server up, reports it unreachable.
    peer.script("PUT", "/play/12", TestPeer::Reply{404, "{}"});
    ScreenState::changeState(FirstScreenState::getInstance());
    ASSERT_TRUE(TestPeer::stepUntil([] {
        FirstScreen* view = EntryViewState::getView();
        return view && view->isRunning();
    }));
    // The failed send was reported as an unreachable server, and that report must not lead away
    // from the entry view during the sign-out.
    EXPECT_TRUE(now(FirstScreenState::getInstance()));
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    // The standard listeners are back.
    raise("server_unreachable");
    // The same event now changes the state, so the special handling lasted only as long as the
    // sign-out.
    EXPECT_FALSE(now(FirstScreenState::getInstance()));
}

}  // namespace
}  // namespace pool::testing
