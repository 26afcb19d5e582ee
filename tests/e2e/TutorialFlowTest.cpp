// A new player's first minutes: a guest signed up on the entry screen meets the gameplay tutorial,
// plays it through on the practice table with drags and taps, and lands in the menu; the server
// remembers the finished tutorial, so the next start goes straight to the menu. Each step is
// photographed.
#include "net/ServerRequest.h"
#include "screens/competition/Achievement.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/start/EntryViewState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

using TutorialFlowTest = GameDriver;

TEST_F(TutorialFlowTest, ANewGuestPlaysTheTutorialThroughToTheMenuAndIsNotSentBack) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(until([] { return state() == GeneralTutorialScreenState::getInstance(); })) << "on " << screen();
    ASSERT_TRUE(playGameplayTutorial([this](const std::string& step) {
        seconds(0.6f);
        screenshot("i30-tutorial-" + step + ".png");
    }));
    ASSERT_TRUE(untilScreen("main_menu")) << "on " << screen();

    // The report step refetches the achievements: the tutorial's now has its progress.
    ASSERT_TRUE(until([] {
        Achievement* tutorial = Achievement::getAchievement(Achievement::GENERAL_ACHIEVEMENT_ID);
        return tutorial && tutorial->getProgress() == 1;
    })) << "the server did not count the tutorial";
    EXPECT_FALSE(GeneralTutorialScreenState::shouldShow());

    relaunch();
    ASSERT_TRUE(untilScreen("main_menu", 60)) << "on " << screen();
    EXPECT_NE(state(), GeneralTutorialScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
