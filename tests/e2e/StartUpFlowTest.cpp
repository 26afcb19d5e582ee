// Start-up against the real game server: a fresh install, a second launch with its stored
// session, and maintenance at launch.
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/SplashScreen.h"
#include "screens/start/SplashScreenState.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

using StartUpFlowTest = GameDriver;

TEST_F(StartUpFlowTest, AFreshInstallFillsTheSplashBarAndArrivesAtTheFirstScreen) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    ASSERT_TRUE(until([] { return view()->getPendingSheets() == 0; }));
    // The bar stands still at 0 until the status document said the server is up.
    ASSERT_TRUE(until([] {
        auto* splash = dynamic_cast<SplashScreen*>(view());
        return splash && splash->getProgress() > 0;
    }));
    const float filled = object(SplashScreen::LOADING_BAR)->getScaleX();
    EXPECT_GT(filled, 0);
    screenshot("start-splash.png");

    ASSERT_TRUE(untilScreen("first_screen"));
    EXPECT_EQ(state(), FirstScreenState::getInstance());
    screenshot("start-first-screen.png");
}

TEST_F(StartUpFlowTest, ASecondLaunchWithItsStoredSessionArrivesAtTheMainMenu) {
    ASSERT_TRUE(untilScreen("first_screen"));
    bool signedUp = false;
    ServerRequest::signupGuest([&](WebResponse* response) { signedUp = response->getError().empty(); });
    ASSERT_TRUE(until([&] { return signedUp; }));
    frames(10);

    relaunch();
    ASSERT_TRUE(untilScreen("splash_screen"));
    EXPECT_TRUE(ServerRequest::isLoggedIn()) << "the session was stored";
    // An account that has not seen the gameplay tutorial meets it first; this player skips it.
    ASSERT_TRUE(until([] { return state() == GeneralTutorialScreenState::getInstance(); })) << "on " << screen();
    ASSERT_TRUE(skipGameplayTutorial());
    // The main menu's own view drawn, not only its name recorded while the splash still shows.
    ASSERT_TRUE(until([] {
        return dynamic_cast<MainScreen*>(view()) && view()->isRunning() && view()->getPendingSheets() == 0;
    }));
    frames(2);
    screenshot("start-second-launch.png");
}

TEST_F(StartUpFlowTest, MaintenanceAtLaunchShowsTheServerDownScreenUntilAReconnectFindsItOver) {
    server().setMaintenance(true);
    ASSERT_TRUE(untilScreen("server_down"));
    EXPECT_EQ(state(), ServerDownScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_framed_blue"));
    screenshot("start-server-down.png");

    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(until([] { return view()->getLastDialog() &&
                                  view()->getLastDialog()->kind == BasicScreen::ERROR_DIALOG; }))
        << "still in maintenance";
    EXPECT_EQ(state(), ServerDownScreenState::getInstance());

    server().setMaintenance(false);
    seconds(3.5f);  // the failure message goes
    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(until([] { return state() == SplashScreenState::getInstance(); }));
    ASSERT_TRUE(untilScreen("first_screen")) << "the whole start-up ran again";
}

}  // namespace
}  // namespace pool::testing
