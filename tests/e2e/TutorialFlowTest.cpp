// A new player's first minutes: a guest signed up on the entry screen meets the gameplay tutorial,
// plays it through on the practice table with drags and taps, and lands in the menu; the server
// remembers the finished tutorial, so the next start goes straight to the menu. Each step is
// photographed.
#include "ServerProxy.h"
#include "model/Achievement.h"
#include "net/ServerRequest.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreen.h"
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

// The same first minutes on a busy machine: the server answers the tutorial's completion late,
// after the menu's report step has come. The achievements are fetched once the completion is
// answered, so the menu shows the tutorial's claimable tier at once, not at the next
// configuration check minutes later.
TEST_F(TutorialFlowTest, ALateCompletionOnABusyServerStillShowsTheTutorialsTierOnTheMenu) {
    // Real time, well inside the game's time-out (which the unpaced frames reach in a second or
    // two) and far longer than the few frames the report step needs.
    ServerProxy proxy(server().port());
    proxy.setRule([](const std::string&, const std::string& path) {
        ServerProxy::Verdict verdict;
        if (path == "/complete_tutorial")
            verdict.delay = std::chrono::milliseconds(400);
        return verdict;
    });
    baseUrl = proxy.url();
    relaunch();
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(until([] { return state() == GeneralTutorialScreenState::getInstance(); })) << "on " << screen();
    ASSERT_TRUE(playGameplayTutorial());
    ASSERT_TRUE(untilScreen("main_menu")) << "on " << screen();
    ASSERT_TRUE(until([] {
        Achievement* tutorial = Achievement::getAchievement(Achievement::GENERAL_ACHIEVEMENT_ID);
        return tutorial && tutorial->getProgress() == 1 && tutorial->canClaim();
    })) << "the fetch went before the completion was counted: progress "
        << Achievement::getAchievement(Achievement::GENERAL_ACHIEVEMENT_ID)->getProgress() << ", fetches "
        << proxy.count("/achievements") << ", completions " << proxy.count("/complete_tutorial");
    EXPECT_EQ(proxy.count("/complete_tutorial"), 1);
    EXPECT_TRUE(untilShown(MainScreen::ACHIEVEMENTS_BADGE)) << "no badge on the menu";
    screenshot("i38-busy-tutorial-menu.png");
}

}  // namespace
}  // namespace pool::testing
