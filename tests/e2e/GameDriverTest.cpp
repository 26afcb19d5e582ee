#include <filesystem>

#include "screens/menu/PesterScreenState.h"
#include "screens/social/ChatScreenState.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

using GameDriverTest = GameDriver;

TEST_F(GameDriverTest, LaunchesOnTheSplashAndDrawsIt) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    seconds(0.5f);
    const std::string path = screenshot("driver-splash.png");
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST_F(GameDriverTest, PressesButtonsByNameThroughTheTouchDispatch) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    ScreenState::changeState(ChatScreenState::getInstance());
    ASSERT_EQ(screen(), "chat");
    // The new view becomes the running scene at the next frame.
    ASSERT_TRUE(untilShown("btn_back"));
    screenshot("driver-least-form.png");
    EXPECT_FALSE(press("btn_nothing_here"));
    ASSERT_TRUE(press("btn_back"));
    // The chat remembers nothing to return to: its way out is the main menu, through the prompt
    // chain.
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() == PesterScreenState::getInstance(); }));
}

TEST_F(GameDriverTest, ASecondLaunchKeepsTheDataFolder) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    ASSERT_TRUE(std::filesystem::exists(dataDir() + "pool.db"));
    relaunch();
    EXPECT_TRUE(untilScreen("splash_screen"));
}

}  // namespace
}  // namespace pool::testing
