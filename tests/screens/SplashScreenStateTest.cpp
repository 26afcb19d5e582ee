#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "net/ServerRequest.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/NetworkDownScreenState.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/ServerUnreachableScreenState.h"
#include "screens/start/SplashScreenState.h"
#include "screens/start/UpdateRequiredScreenState.h"

namespace pool {
namespace {

using SplashScreenStateTest = testing::StartScreenFixture;

TEST_F(SplashScreenStateTest, RegistersTheNamedSystemStates) {
    EXPECT_EQ(ScreenState::getScreenState("authentication_failure"), FirstScreenState::getInstance());
    EXPECT_EQ(ScreenState::getScreenState("network_down"), NetworkDownScreenState::getInstance());
    EXPECT_EQ(ScreenState::getScreenState("server_down"), ServerDownScreenState::getInstance());
    EXPECT_EQ(ScreenState::getScreenState("server_unreachable"), ServerUnreachableScreenState::getInstance());
    EXPECT_EQ(ScreenState::getScreenState("update_required"), UpdateRequiredScreenState::getInstance());
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "splash_screen");
}

TEST_F(SplashScreenStateTest, ItsViewDrainsTheNotificationQueueEveryFrame) {
    struct Target : engine::Ref {
    } target;
    int posts = 0;
    engine::NotificationCenter::getInstance()->addObserver(
        &target, [&](engine::Ref*) { ++posts; }, "ping");

    NotificationQueue::pushNotification("ping", nullptr, false);
    engine::Director::getInstance()->stepFrame(1.0f / 28);
    NotificationQueue::pushNotification("ping", nullptr, false);
    engine::Director::getInstance()->stepFrame(1.0f / 28);
    EXPECT_EQ(posts, 2);
    engine::NotificationCenter::getInstance()->removeAllObservers(&target);
}

TEST_F(SplashScreenStateTest, HandlesServerUpItselfAndIgnoresOpeningsFromNotifications) {
    int opened = 0;
    ScreenState::setOpenFromNotificationHandler([&] { ++opened; });
    ServerRequest::setCurrentUserForTests(7);

    raise("app_opened_from_notification");
    EXPECT_EQ(opened, 0);

    // The standard "server_up" handling would switch to the unreachable screen.
    raise("server_up");
    raise("server_up");
    EXPECT_EQ(ScreenState::getCurrentState(), SplashScreenState::getInstance());

    // The other standard listeners stay.
    raise("server_maintenance");
    EXPECT_EQ(ScreenState::getCurrentState(), ServerDownScreenState::getInstance());
}

TEST_F(SplashScreenStateTest, AnnouncesItsViewOnceAndKeepsAViewAlreadyShown) {
    BasicScreen* splashView = BasicScreen::getCurrentScreen();
    ScreenState* waiter = FirstScreenState::getInstance();
    int calls = 0;
    waiter->observeStateChange(SplashScreenState::getInstance(), [&] { ++calls; });

    SplashScreenState::getInstance()->setShouldForceShow(true);
    ScreenState::changeState(SplashScreenState::getInstance());
    EXPECT_EQ(calls, 1) << "forced: the name was emptied, so a new view is shown and announced";
    EXPECT_NE(BasicScreen::getCurrentScreen(), splashView);

    waiter->observeStateChange(SplashScreenState::getInstance(), [&] { ++calls; });
    BasicScreen* secondView = BasicScreen::getCurrentScreen();
    SplashScreenState::getInstance()->show();
    EXPECT_EQ(BasicScreen::getCurrentScreen(), secondView);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pool
