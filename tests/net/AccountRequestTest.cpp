/*
 * Runs the account calls of ServerRequest against a scripted HTTP peer and a faked Java layer. A
 * test scripts the peer's replies, makes the call, steps the main loop until the answer or an
 * expected request has arrived, and then checks the request body, the stored configuration and the
 * recorded Java calls. Sign-in and device link are tied together: with a registration id at hand
 * the link request follows at once, without one the Java layer is asked to register and the link
 * waits for its report. Configuration must be written before ServerRequest::init, which restores
 * the session from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "engine/base/Log.h"
#include "core/Database.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "net/BasicPlayer.h"
#include "net/ServerClientFixture.h"
#include "net/ServerRequest.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"

namespace pool {
namespace {

using testing::Answer;
using testing::parseJson;
using testing::TestPeer;

const std::string NOTIFICATIONS = java::classPath("notification/NotificationAdapter");
const std::string ACTIVITY = java::classPath("QMActivity");
const std::string ANALYTICS = java::classPath("analytics/AnalyticsAdapter");

// The guest.invalid address is the placeholder that must not be kept: the sign-up test expects the
// stored email to be empty.
const char* const GUEST_REPLY =
    R"({"id": 41, "auth_token": "tok-41", "email": "guest41@guest.invalid", "username": "Guest41", "l": false, "r": false})";

// Adds to the server fixture the Java answers that signing in needs, and scripts the device link
// for the two user ids used here.
class AccountRequestTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        PoolDeviceNotificationHelper::create();
        java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(1));
        java::registerValue(ANALYTICS, "setValue", "(IILjava/lang/String;)V", {});
        java::registerValue(NOTIFICATIONS, "attemptRegistration", "()V", {});
        // No registration id by default, so a sign-in asks Java to register. Tests that want the
        // link at once set an id first.
        setJavaRegistrationId("");
        peer.script("PUT", "/users/link_device/41", {200, "{}"});
        peer.script("PUT", "/users/link_device/7", {200, "{}"});
    }

    // Can be called again in the middle of a test: later reads then get the new id.
    void setJavaRegistrationId(const std::string& id) {
        java::registerValue(NOTIFICATIONS, "getRegistrationId", "()Ljava/lang/String;", id);
    }

    static std::vector<java::JavaRegistry::Call> calls(const std::string& method) {
        return java::JavaRegistry::getInstance().callsTo(method);
    }

    // The peer's count runs over the whole test, so waiting for a further link needs a higher
    // number: the third link is awaited with times = 3.
    bool linked(size_t times = 1) {
        return TestPeer::stepUntil([&] { return peer.count("/users/link_device/41") >= times; });
    }
};

TEST_F(AccountRequestTest, AGuestSignUpStoresTheSessionWithoutThePlaceholderEmail) {
    setJavaRegistrationId("reg-1");
    peer.script("POST", "/users/sign_up_guest", {200, GUEST_REPLY});
    // Set before the call, because the language goes into the request body as "de".
    Localiser::setCurrentLanguage("de");
    bool sessionInPlace = false;
    Answer answer;
    // The login state is sampled inside the callback; checked after the wait, it could not tell
    // whether the session was stored before or after the callback ran.
    ServerRequest::signupGuest([&](WebResponse* response) {
        sessionInPlace = ServerRequest::isLoggedIn() && ServerRequest::getCurrentUser() == 41;
        testing::recordInto(answer)(response);
    });
    ASSERT_TRUE(answered(answer));

    // Both sides are parsed, so key order and spacing in the body don't matter.
    EXPECT_EQ(parseJson(peer.received("/users/sign_up_guest")[0].body),
              parseJson(R"({"api": 20, "user": {"language": "de"}})"));
    EXPECT_TRUE(sessionInPlace) << "the session is stored before the callback runs";
    EXPECT_EQ(answer.json["l"], Json::Value(false));
    EXPECT_EQ(getConfigInt("user", -1), 41);
    EXPECT_EQ(getConfigStr("session", ""), "tok-41");
    EXPECT_EQ(BasicPlayer::getEmail(), "");
    EXPECT_EQ(BasicPlayer::getUsername(), "Guest41");
    auto values = calls("setValue");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].args, (java::JArgs{int32_t(1), int32_t(11), std::string("41")}));
    EXPECT_EQ(values[1].args, (java::JArgs{int32_t(1), int32_t(12), std::string("")}));

    // With a registration id the device is linked at once, with the token now held.
    ASSERT_TRUE(linked());
    EXPECT_EQ(parseJson(peer.received("/users/link_device/41")[0].body),
              parseJson(R"({"api": 20, "auth_token": "tok-41", "reg_id": "reg-1", "type": 1})"));
    // The default of 20 differs from the expected 19, so the check passes only if a value was
    // really stored.
    EXPECT_EQ(getConfigInt("registered-version", 20), 19);
    EXPECT_TRUE(calls("attemptRegistration").empty());
}

// Follows the late path: the sign-in finds no id and asks Java once, no link goes out, and the
// later report brings the link.
TEST_F(AccountRequestTest, WithoutARegistrationIdTheDeviceIsLinkedWhenTheRegistrationReports) {
    peer.script("POST", "/users/sign_in",
                {200, R"({"id": 41, "auth_token": "t", "email": "ann@example.org", "username": "ann"})"});
    Answer answer;
    ServerRequest::login("ann", "pw-1", testing::recordInto(answer));
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(parseJson(peer.received("/users/sign_in")[0].body),
              parseJson(R"({"api": 20, "login": "ann", "password": "pw-1", "language": "en"})"));
    EXPECT_EQ(BasicPlayer::getEmail(), "ann@example.org");
    EXPECT_EQ(calls("attemptRegistration").size(), 1u);
    // A request that must not come can only be ruled out by letting the loop run for a while.
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.count("/users/link_device/41"), 0u);

    // The Java layer reports on a thread of its own; the link follows on the GUI thread.
    setJavaRegistrationId("reg-late");
    // The native call gets null for both arguments and carries no id, so the id has to come from
    // getRegistrationId. That is why the new answer is registered before the thread starts.
    std::thread javaThread([] {
        Java_com_quillmoor_common_notification_NotificationAdapter_registrationComplete(nullptr, nullptr);
    });
    // Joined before the wait so that the report is complete; a std::thread destroyed while still
    // joinable would end the program.
    javaThread.join();
    ASSERT_TRUE(linked());
    EXPECT_EQ(parseJson(peer.received("/users/link_device/41")[0].body)["reg_id"].asString(), "reg-late");
    EXPECT_EQ(getConfigStr("device_registration_id", ""), "reg-late");
}

// With the main database unreadable the sign-in still completes: the configuration reads on
// its way are reported and the frame goes on.
TEST_F(AccountRequestTest, ASignInWithAnUnreadableMainDatabaseIsReportedAndCompletes) {
    setJavaRegistrationId("reg-1");
    peer.script("POST", "/users/sign_in",
                {200, R"({"id": 41, "auth_token": "t", "email": "ann@example.org", "username": "ann"})"});
    // Renaming the table makes reads and writes of the configuration fail while keeping its rows,
    // so the end of the test can put it back.
    Database::getInstance()->query("ALTER TABLE config RENAME TO config_away;", false);
    engine::LogCapture log;
    Answer answer;
    ServerRequest::login("ann", "pw-1", testing::recordInto(answer));
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(answer.status, 200);
    // With the table away, the login state can only come from memory.
    EXPECT_TRUE(ServerRequest::isLoggedIn());
    EXPECT_TRUE(log.contains("Could not read the stored registration id"));
    ASSERT_TRUE(linked()) << "the Java layer's registration id links the device";
    Database::getInstance()->query("ALTER TABLE config_away RENAME TO config;", false);
}

TEST_F(AccountRequestTest, ASignUpSendsTheFormUnderUser) {
    // The reply has status 200 and a token but no "id", so success can't be judged by the status
    // alone.
    peer.script("POST", "/users/sign_up", {200, R"({"auth_token": "t"})"});
    Answer answer;
    ServerRequest::signup("ann", "ann@example.org", "pw-2", testing::recordInto(answer));
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(
        parseJson(peer.received("/users/sign_up")[0].body),
        parseJson(R"({"api": 20, "user": {"username": "ann", "email": "ann@example.org", "password": "pw-2",
                            "password_confirmation": "pw-2", "language": "en"}})"));
    // A reply without "id" signs nobody in: the caller sees a failure and no session is stored.
    EXPECT_FALSE(answer.error.empty());
    EXPECT_EQ(ServerRequest::getCurrentUser(), ServerRequest::NO_USER);
    EXPECT_EQ(getConfigStr("session", ""), "");
    // JsonCpp reads a missing integer as 0; a link for user 0 would show that the absent id had
    // been taken for a real one.
    EXPECT_EQ(peer.count("/users/link_device/0"), 0u);
}

TEST_F(AccountRequestTest, AFailedSignInStoresNothing) {
    // The numeric error code of the reply selects the text: 10207 is looked up as "error_10207"
    // and reaches the caller as "Wrong login".
    addText("error_10207", "en", "Wrong login");
    peer.script("POST", "/users/sign_in", {422, R"({"error": 10207})"});
    Answer answer;
    ServerRequest::login("ann", "wrong", testing::recordInto(answer));
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(answer.error, "Wrong login");
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    EXPECT_EQ(getConfigStr("session", ""), "");
    EXPECT_TRUE(calls("setValue").empty());
    EXPECT_TRUE(calls("attemptRegistration").empty());
}

TEST_F(AccountRequestTest, TheDeviceSignInDropsTheUserButSendsTheOldToken) {
    setJavaRegistrationId("reg-7");
    // The stored session has to be in place before init reads it. The registered version equals
    // the version passed to init, so the start itself doesn't register the device again.
    setConfigInt("user", 7, true);
    setConfigStr("session", "old-token", true);
    setConfigInt("registered-version", 20, true);
    ServerRequest::init(20, peer.url(), peer.url() + "status", false);
    ASSERT_TRUE(ServerRequest::isLoggedIn());
    peer.script("POST", "/users/sign_in_with_device_reg_id", {401, R"({"error": 10103})"});

    Answer answer;
    ServerRequest::loginWithDeviceRegId(testing::recordInto(answer));
    // Checked before the answer is awaited: the user is dropped by the call itself, not by the
    // 401.
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    EXPECT_EQ(getConfigInt("user", -1), 7) << "only in memory";
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(parseJson(peer.received("/users/sign_in_with_device_reg_id")[0].body),
              parseJson(R"({"api": 20, "auth_token": "old-token", "device_reg_id": "reg-7"})"));
    EXPECT_EQ(answer.status, 401);
    EXPECT_TRUE(events.drain().empty()) << "nobody is signed in, so no lost session";
}

TEST_F(AccountRequestTest, StartUpRestoresTheSessionAndRegistersTheDeviceAgain) {
    setConfigInt("user", 41, true);
    setConfigStr("session", "tok-41", true);
    // 19 is older than the 20 given to init, and this difference is what makes the start register
    // again.
    setConfigInt("registered-version", 19, true);
    ServerRequest::init(20, peer.url(), peer.url() + "status", false);
    EXPECT_EQ(ServerRequest::getCurrentUser(), 41);
    EXPECT_EQ(calls("attemptRegistration").size(), 1u);
    // The completion hook must be set as well, or a registration that finishes later would not
    // lead to a link.
    EXPECT_EQ(DeviceNotificationHelper::getRegistrationCompletionForTests(),
              &ServerRequest::updateRegistrationId);

    // Linked under the current version: the next start registers nothing.
    java::JavaRegistry::getInstance().clearCalls();
    setConfigInt("registered-version", 20, true);
    ServerRequest::init(20, peer.url(), peer.url() + "status", false);
    EXPECT_TRUE(calls("attemptRegistration").empty());

    // Signed out: nothing to link.
    ServerRequest::logout();
    // The old version is set once more, so the missing user is the only reason left for not
    // registering.
    setConfigInt("registered-version", 19, true);
    ServerRequest::init(20, peer.url(), peer.url() + "status", false);
    EXPECT_TRUE(calls("attemptRegistration").empty());
    // The defaults 0 and "x" differ from what is expected, which proves that signing out wrote the
    // values instead of just leaving them absent.
    EXPECT_EQ(getConfigInt("user", 0), -1);
    EXPECT_EQ(getConfigStr("session", "x"), "");
}

TEST_F(AccountRequestTest, TheDeviceLinkNamesThePushServiceByStore) {
    struct Case {
        int32_t store;
        Json::Value type;
    };
    // Stores 1 and 3 share type 1, store 2 has type 2, and store 0 gives null, which is also what
    // JsonCpp returns for an absent member.
    const Case cases[] = {{1, 1}, {3, 1}, {2, 2}, {0, Json::Value()}};
    ServerRequest::setCurrentUserForTests(41);
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        // Reset before the new answer is registered, so that no store type kept from the previous
        // case is used.
        resetStoreTypeForTests();
        java::registerValue(ACTIVITY, "getStoreType", "()I", c.store);
        ServerRequest::updateRegistrationId("reg-x");
        // Each case adds one link to the running count, so the wait must ask for one more than
        // before; the newest body is then the last one received.
        ASSERT_TRUE(linked(++sent));
        Json::Value body = parseJson(peer.received("/users/link_device/41").back().body);
        EXPECT_EQ(body["type"], c.type);
        EXPECT_EQ(body["reg_id"].asString(), "reg-x");
    }
    ServerRequest::logout();
    ServerRequest::updateRegistrationId("reg-y");
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.count("/users/link_device/41"), sent) << "nobody to link to";
}

TEST_F(AccountRequestTest, APasswordResetHandsTheReplyOver) {
    peer.script("POST", "/users/reset_password/", {200, "{}"});
    Answer answer;
    ServerRequest::forgotPassword("ann@example.org", testing::recordInto(answer));
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(parseJson(peer.received("/users/reset_password/")[0].body),
              parseJson(R"({"api": 20, "email": "ann@example.org"})"));
    EXPECT_FALSE(ServerRequest::isLoggedIn());

    // An empty callback is allowed.
    ServerRequest::forgotPassword("ann@example.org", nullptr);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/users/reset_password/") == 2; }));
    // Stepping on lets the reply arrive while there is no callback to take it.
    TestPeer::stepFor(std::chrono::milliseconds(50));
}

TEST_F(AccountRequestTest, TheSessionCheckNeedsASignedInUser) {
    peer.script("PUT", "/check_session/41", {200, "{}"});
    ServerRequest::checkSession();
    ServerRequest::setCurrentUserForTests(41);
    ServerRequest::checkSession();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/check_session/41") == 1; }));
    TestPeer::stepFor(std::chrono::milliseconds(50));
    // Counts requests to all paths, so the first check, made with nobody signed in, is shown to
    // have sent nothing at all, not even for another id.
    EXPECT_EQ(peer.received().size(), 1u);
}

}  // namespace
}  // namespace pool
