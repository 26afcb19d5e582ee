/*
 * Tests the screen for an unreachable server: when a report opens it, what a repeated report does,
 * and where a reconnect leads. The outcome depends on the scripted health answer and on whether a
 * player is signed in: the config update for a signed-in player, the entry screen for a signed-out
 * one, and a message on the same screen after a failure.
 */
#include <gtest/gtest.h>

#include "engine/ui/MenuItem.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/ServerUnreachableScreenState.h"

namespace pool {
namespace {

class ServerUnreachableScreenStateTest : public testing::StartScreenFixture {
  protected:
    void SetUp() override {
        StartScreenFixture::SetUp();
        addText("msg_network_reconnect_failed", "en", "Still no luck");
        addText("msg_network_reconnect_server", "en", "Connecting...");
    }

    static ServerUnreachableScreenState* unreachable() { return ServerUnreachableScreenState::getInstance(); }

    // Brings the screen up and starts a reconnect, leaving the view disabled while the answer is
    // awaited. Script the health reply before calling this. A failed ASSERT in here ends this
    // helper, not the test that called it.
    void reportAndReconnect() {
        raise("server_unreachable");
        ASSERT_TRUE(untilScreen("server_unreachable"));
        unreachable()->reconnect();
        EXPECT_EQ(lastDialog().text, "Connecting...");
        EXPECT_FALSE(view()->isEnabled());
    }
};

TEST_F(ServerUnreachableScreenStateTest, TheFirstReportShowsTheViewAndALaterOneSaysTheReconnectFailed) {
    raise("server_unreachable");
    EXPECT_EQ(state(), unreachable());
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "server_unreachable");
    BasicScreen* shown = view();
    EXPECT_EQ(shown->getDialogCount(), 0) << "the player has not tried to reconnect yet";

    // The same event again, now with the view already up: the view is kept and gains the failure
    // message, where the first report opened it without a dialog.
    raise("server_unreachable");
    EXPECT_EQ(view(), shown);
    EXPECT_EQ(lastDialog().text, "Still no luck");
    // Its standard listeners stay: maintenance still switches.
    raise("server_maintenance");
    EXPECT_EQ(state(), ServerDownScreenState::getInstance());
}

TEST_F(ServerUnreachableScreenStateTest, OfflineReportsGoToTheNetworkDownScreenInstead) {
    // Set before the event is raised, because the connection decides which of the two screens the
    // report leads to.
    setConnected(false);
    raise("server_unreachable");
    EXPECT_EQ(state(), ScreenState::getScreenState("network_down"));
}

TEST_F(ServerUnreachableScreenStateTest, BackSignedInTheRefreshRunsAtOnce) {
    // A current user is all that differs from the signed-out test below; the health answer is the
    // same.
    ServerRequest::setCurrentUserForTests(7);
    peer->script("GET", "/health", testing::TestPeer::Reply{200, "{}"});
    reportAndReconnect();
    EXPECT_TRUE(until([] { return state() == ConfigUpdateScreenState::getInstance(); }));
}

TEST_F(ServerUnreachableScreenStateTest, BackSignedOutTheEntryScreenFollows) {
    peer->script("GET", "/health", testing::TestPeer::Reply{200, "{}"});
    reportAndReconnect();
    EXPECT_TRUE(until([] { return state() == FirstScreenState::getInstance(); }));
}

TEST_F(ServerUnreachableScreenStateTest, AFailedReconnectKeepsTheScreenWithItsMessage) {
    // An error answer from a server that can be reached still counts as a failed reconnect, so the
    // state stays and the waiting text gives way to the failure message.
    peer->script("GET", "/health", testing::TestPeer::Reply{422, R"({"error":10100})"});
    reportAndReconnect();
    EXPECT_TRUE(until([] { return lastDialog().text == "Still no luck"; }));
    EXPECT_EQ(state(), unreachable());
}

}  // namespace
}  // namespace pool
