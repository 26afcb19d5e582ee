/*
 * Tests the maintenance screen against a scripted peer, from the moment the maintenance event
 * brings it up. A reconnect first reads the status document and asks for the server's health only
 * if that doesn't report maintenance. A failed check ends in an error dialog on the same screen,
 * while a healthy answer restarts from the splash. Tests have to script the peer's replies before
 * they press reconnect.
 */
#include <gtest/gtest.h>

#include "engine/ui/MenuItem.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/ServerUnreachableScreenState.h"
#include "screens/start/SplashScreenState.h"

namespace pool {
namespace {

class ServerDownScreenStateTest : public testing::StartScreenFixture {
  protected:
    void SetUp() override {
        StartScreenFixture::SetUp();
        // Three different texts, so a test can tell from the last dialog alone how far a reconnect
        // has come.
        addText("msg_network_reconnect_failed", "en", "Still no luck");
        addText("msg_network_recnonect_server", "en", "Checking...");
        addText("msg_network_reconnect_succeeded", "en", "Welcome back");
        raise("server_maintenance");
        // A fatal failure here keeps the test body from running, so the tests can rely on the
        // screen being up.
        ASSERT_EQ(state(), serverDown());
        ASSERT_TRUE(untilScreen("server_down"));
    }

    static ServerDownScreenState* serverDown() { return ServerDownScreenState::getInstance(); }

    // The button is recognised by its name, so a bare menu item will do. The state returns itself
    // because it stays up while the check runs.
    void pressReconnect() {
        engine::MenuItem* button = engine::MenuItem::create();
        button->setName("btn_framed_blue");
        EXPECT_EQ(serverDown()->execute(button), serverDown());
    }

    bool untilFailed() {
        return until([] { return lastDialog().text == "Still no luck"; });
    }
};

TEST_F(ServerDownScreenStateTest, StatusEventsNoLongerSwitchAndAShowWhileUpSaysTheReconnectFailed) {
    BasicScreen* shown = view();
    EXPECT_EQ(shown->getDialogCount(), 0) << "the player has not tried to reconnect yet";
    raise("server_up");
    raise("server_unreachable");
    EXPECT_EQ(state(), serverDown());

    // Showing the state again while its view is up keeps that view and adds the error dialog,
    // which is how a failed reconnect is reported.
    serverDown()->show();
    EXPECT_EQ(view(), shown);
    EXPECT_EQ(lastDialog().kind, BasicScreen::ERROR_DIALOG);
    EXPECT_FLOAT_EQ(lastDialog().duration, 3.0f);
    EXPECT_TRUE(untilFailed());
}

TEST_F(ServerDownScreenStateTest, ReconnectWhileTheStatusStillSaysMaintenance) {
    peer->script("GET", "/status", testing::TestPeer::Reply{200, R"({"status":"maintenance"})"});
    pressReconnect();
    EXPECT_EQ(lastDialog().text, "Checking...") << "the name as the screen asks for it";
    EXPECT_TRUE(untilFailed());
    // Maintenance in the status document settles the matter, so the health address is not asked.
    EXPECT_EQ(peer->count("/health"), 0u);
    EXPECT_EQ(state(), serverDown());
}

TEST_F(ServerDownScreenStateTest, AHealthFailureTheClientHandlesItselfStillEndsTheWait) {
    // Up by the status document, but the server answers 503: resent, then the client's own
    // status check finds the document unreadable.
    peer->script("GET", "/health", testing::TestPeer::Reply{503, "{}"});
    pressReconnect();
    // The status has to read as up until the health request is out, or that request would not be
    // made. The document is broken only after this point.
    ASSERT_TRUE(until([this] { return peer->count("/health") >= 1; }));
    peer->script("GET", "/status", testing::TestPeer::Reply{500, "{}"});
    EXPECT_TRUE(untilFailed());
    EXPECT_EQ(state(), serverDown());
}

TEST_F(ServerDownScreenStateTest, ALostSessionOnHealthShowsNothingHere) {
    peer->script("GET", "/health", testing::TestPeer::Reply{401, R"({"error":10103})"});
    pressReconnect();
    ASSERT_TRUE(until([this] { return peer->count("/health") == 1; }));
    // Leaves 200 ms for a wrong message to appear; the waiting text must still be the last one.
    testing::TestPeer::stepFor(std::chrono::milliseconds(200), FRAME);
    EXPECT_EQ(lastDialog().text, "Checking...");
}

TEST_F(ServerDownScreenStateTest, BackUpTheWholeStartUpRunsAndASignedOutPlayerIsWelcomed) {
    peer->script("GET", "/health", testing::TestPeer::Reply{200, "{}"});
    pressReconnect();
    ASSERT_TRUE(until([] { return state() == SplashScreenState::getInstance(); }));
    // The splash has to be reached first, as the welcome is shown on it and not on the screen
    // being left.
    ASSERT_TRUE(until([] { return lastDialog().text == "Welcome back"; })) << "once the splash is shown";
    EXPECT_EQ(lastDialog().kind, BasicScreen::SUCCESS_DIALOG);
}

TEST_F(ServerDownScreenStateTest, TheOtherCentralHandlingStays) {
    // Unlike the status events in the first test, this one still switches the state.
    raise("update_required");
    EXPECT_EQ(state(), ScreenState::getScreenState("update_required"));
}

}  // namespace
}  // namespace pool
