/*
 * Drives the client's account calls against the fixture's game server and checks both ends: the
 * client's stored state and, for the device link, the server's own store. Requests are
 * asynchronous, so await turns a callback into an Answer, and stepUntil keeps the game running
 * until a condition holds. The tests sign up, sign out and sign in again, then compare user id,
 * config values and session. The event recorder shows which outcomes were announced game-wide
 * besides the reply to the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "e2e/GameServerFixture.h"
#include "net/BasicPlayer.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "server/Crypto.h"

namespace pool {
namespace {

using testing::Answer;
using testing::TestPeer;
using Callback = ServerRequest::Callback;
using Events = std::vector<std::string>;

class AccountFlowTest : public testing::GameServerFixture {
  protected:
    // The server's own record of which account a registration id opens.
    std::optional<long long> accountOfDevice(const std::string& registrationId) {
        // The store is searched by the digest of the registration id, so the plain id must be
        // hashed here first.
        return server().store().userForDevice(server::Crypto::digest(registrationId));
    }

    Answer checkSession(int userId) {
        return await([&](const Callback& cb) {
            ServerRequest::requestServer("check_session", userId, Json::Value(), ServerRequest::Method::PUT,
                                         cb);
        });
    }

    // gtest builds a new fixture object for each test, so no events carry over from one test to
    // the next.
    testing::EventRecorder events{
        {"authorisation_failed", "server_up", "server_unreachable", "server_maintenance"}};
};

TEST_F(AccountFlowTest, AFreshGuestSignsUpSignsOutAndBackInWithItsDevice) {
    Answer signedUp = await([](const Callback& cb) { ServerRequest::signupGuest(cb); });
    ASSERT_EQ(signedUp.error, "");
    int user = ServerRequest::getCurrentUser();
    std::string token = getConfigStr("session", "");
    EXPECT_GT(user, 0);
    EXPECT_EQ(getConfigInt("user", -1), user);
    EXPECT_EQ(token.size(), 64u) << "a random token from the server";
    EXPECT_EQ(BasicPlayer::getEmail(), "") << "the guest's placeholder address is not kept";

    // The sign-in linked the desktop's registration id to the account.
    std::string device = DeviceNotificationHelper::getRegistrationId();
    ASSERT_FALSE(device.empty());
    // The link is awaited separately, since the sign-up answer alone does not show that the server
    // has recorded the device.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return accountOfDevice(device) == user; }));
    // The fallback 20 differs from the expected 19, so a key that was never written fails the
    // check.
    EXPECT_EQ(getConfigInt("registered-version", 20), 19);
    EXPECT_EQ(checkSession(user).status, 200);

    ServerRequest::logout();
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    EXPECT_EQ(getConfigStr("session", "x"), "");

    Answer back = await([](const Callback& cb) { ServerRequest::loginWithDeviceRegId(cb); });
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(ServerRequest::getCurrentUser(), user);
    EXPECT_NE(getConfigStr("session", ""), token) << "a new session";
    EXPECT_EQ(checkSession(user).status, 200);
    EXPECT_TRUE(events.drain().empty());
}

TEST_F(AccountFlowTest, ANamedAccountSignsOutAndInWithItsPassword) {
    // Registers the text that the refused login below must return as its error.
    addText("error_10207", "en", "Wrong user name, e-mail address or password.");
    Answer created =
        await([](const Callback& cb) { ServerRequest::signup("ann_b", "ann@example.org", "secret-pw", cb); });
    ASSERT_EQ(created.error, "");
    int user = ServerRequest::getCurrentUser();
    EXPECT_EQ(BasicPlayer::getEmail(), "ann@example.org");
    EXPECT_EQ(BasicPlayer::getUsername(), "ann_b");

    ServerRequest::logout();
    Answer wrong = await([](const Callback& cb) { ServerRequest::login("ann_b", "not-it", cb); });
    EXPECT_EQ(wrong.status, 422);
    EXPECT_EQ(wrong.error, "Wrong user name, e-mail address or password.");
    EXPECT_FALSE(ServerRequest::isLoggedIn());

    // Signs in by e-mail, where the refused attempt used the user name; both go through the same
    // first argument.
    Answer in = await([](const Callback& cb) { ServerRequest::login("ann@example.org", "secret-pw", cb); });
    ASSERT_EQ(in.error, "");
    EXPECT_EQ(ServerRequest::getCurrentUser(), user);
    EXPECT_FALSE(in.json["l"].asBool());
}

TEST_F(AccountFlowTest, AMissingOrWrongTokenGets401) {
    await([](const Callback& cb) { ServerRequest::signupGuest(cb); });
    int user = ServerRequest::getCurrentUser();

    // No token: signed out, so the reply reaches the caller and nothing else happens.
    ServerRequest::logout();
    Answer missing = checkSession(user);
    EXPECT_EQ(missing.status, 401);
    EXPECT_TRUE(events.drain().empty());

    // A token the server does not know, for a user the game believes signed in.
    setConfigInt("user", user, true);
    setConfigStr("session", "0123456789abcdef", true);
    setConfigInt("registered-version", 20, true);  // no device link at start-up, which would be refused too
    // Runs after the three config writes, so that start-up finds the user and token in place; its
    // 20 equals the registered version stored above.
    ServerRequest::init(20, baseUrl, baseUrl + "status", false);
    Answer wrong = checkSession(user);
    EXPECT_EQ(wrong.status, 401);
    // The same 401 as before, but now announced, because the game holds a user as signed in.
    EXPECT_EQ(events.drain(), Events{"authorisation_failed"});
}

TEST_F(AccountFlowTest, TheStatusDocumentSaysUpAndUnknownPathsAreUnreachable) {
    ServerRequest::checkMaintenance(false);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return !events.drain().empty(); }));
    EXPECT_EQ(events.drain(), Events{"server_up"});

    // An address the server does not serve answers 404: three sends, then "unreachable".
    Answer never;
    // Recorded rather than awaited, because this callback is expected never to run.
    ServerRequest::requestServer("no/such/path", Json::Value(), ServerRequest::Method::GET,
                                 testing::recordInto(never));
    // Two events, because drain still returns the earlier "server_up" along with the new one.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return events.drain().size() == 2; }));
    EXPECT_EQ(events.drain(), (Events{"server_up", "server_unreachable"}));
    EXPECT_EQ(never.calls, 0);
}

}  // namespace
}  // namespace pool
