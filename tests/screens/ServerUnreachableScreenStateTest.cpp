#include <gtest/gtest.h>

#include "screens/StartScreenFixture.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/ServerUnreachableScreenState.h"

namespace pool {
namespace {

using ServerUnreachableScreenStateTest = testing::StartScreenFixture;

TEST_F(ServerUnreachableScreenStateTest, TheFirstReportShowsTheViewWithoutAFailureMessage) {
    BasicScreen* splashView = BasicScreen::getCurrentScreen();
    raise("server_unreachable");

    EXPECT_EQ(ScreenState::getCurrentState(), ServerUnreachableScreenState::getInstance());
    BasicScreen* view = BasicScreen::getCurrentScreen();
    ASSERT_NE(view, splashView);
    EXPECT_EQ(view->getScreenName(), "server_unreachable");
    EXPECT_EQ(view->getDialogCount(), 0) << "the player has not tried to reconnect yet";
    EXPECT_TRUE(view->isEnabled());
}

TEST_F(ServerUnreachableScreenStateTest, ALaterReportWhileShownSaysTheReconnectFailed) {
    addText("msg_network_reconnect_failed", "en", "Still no luck");
    raise("server_unreachable");
    BasicScreen* view = BasicScreen::getCurrentScreen();

    raise("server_unreachable");
    EXPECT_EQ(BasicScreen::getCurrentScreen(), view);
    EXPECT_EQ(view->getDialogCount(), 1);
    EXPECT_EQ(lastDialog().text, "Still no luck");
    EXPECT_EQ(lastDialog().kind, BasicScreen::ERROR_DIALOG);

    // Its standard listeners stay: maintenance still switches.
    raise("server_maintenance");
    EXPECT_EQ(ScreenState::getCurrentState(), ServerDownScreenState::getInstance());
}

TEST_F(ServerUnreachableScreenStateTest, OfflineReportsGoToTheNetworkDownScreenInstead) {
    setConnected(false);
    raise("server_unreachable");
    EXPECT_EQ(ScreenState::getCurrentState(), ScreenState::getScreenState("network_down"));
}

}  // namespace
}  // namespace pool
