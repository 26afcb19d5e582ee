#include <gtest/gtest.h>

#include "screens/StartScreenFixture.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/ServerUnreachableScreenState.h"

namespace pool {
namespace {

using ServerDownScreenStateTest = testing::StartScreenFixture;

TEST_F(ServerDownScreenStateTest, MaintenanceShowsTheViewAndStatusEventsNoLongerSwitch) {
    addText("msg_network_reconnect_failed", "en", "Still no luck");
    raise("server_maintenance");
    EXPECT_EQ(ScreenState::getCurrentState(), ServerDownScreenState::getInstance());
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "server_down");
    BasicScreen* view = BasicScreen::getCurrentScreen();

    raise("server_up");
    raise("server_unreachable");
    EXPECT_EQ(ScreenState::getCurrentState(), ServerDownScreenState::getInstance());
    EXPECT_EQ(view->getDialogCount(), 0);

    // Shown again while its view is up: the error dialog instead of a new view.
    ServerDownScreenState::getInstance()->show();
    EXPECT_EQ(BasicScreen::getCurrentScreen(), view);
    EXPECT_EQ(lastDialog().text, "Still no luck");
    EXPECT_EQ(lastDialog().kind, BasicScreen::ERROR_DIALOG);
    EXPECT_FLOAT_EQ(lastDialog().duration, 3.0f);
}

TEST_F(ServerDownScreenStateTest, TheOtherCentralHandlingStays) {
    raise("server_maintenance");
    raise("update_required");
    EXPECT_EQ(ScreenState::getCurrentState(), ScreenState::getScreenState("update_required"));
}

}  // namespace
}  // namespace pool
