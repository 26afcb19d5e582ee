// The main menu as a new player first meets it: a guest signed in against the local game server,
// the menu built with its broadcast centre, the row scrolled, and a button that leads on.
#include <filesystem>

#include "core/ConfigStore.h"
#include "engine/base/Director.h"
#include "model/Conference.h"
#include "net/ServerRequest.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/MenuLayer.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/start/EntryViewState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "support/GameDriver.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

using MainMenuFlowTest = GameDriver;

TEST_F(MainMenuFlowTest, AGuestSeesTheMainMenuAndScrollsItsRow) {
    // Signed in as a guest through the first screen, whose completion hands the reply's league
    // and achievements to the models; the prompt chain that leads on to the menu is a least form
    // still, so the test goes there itself.
    ASSERT_TRUE(untilScreen("splash_screen"));
    ScreenState::changeState(FirstScreenState::getInstance());
    ASSERT_TRUE(until([] {
        FirstScreen* entry = EntryViewState::getView();
        return entry && entry->isRunning() && isShown(FirstScreen::WIDE_BUTTON);
    }));
    seconds(0.5f);
    // A player who has seen the gameplay tutorial already (the tutorial's own flow is
    // TutorialFlowTest): the sign-in leads to the prompt chain.
    setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(until([] { return state() == PesterScreenState::getInstance(); })) << "on " << screen();
    EXPECT_GT(ServerRequest::getCurrentUser(), 0);
    EXPECT_GT(Conference::getSeasonSecondsRemaining(), 0) << "the local server's season runs";
    EXPECT_EQ(Conference::getCurrentConference()->getDivisionId(), Conference::NO_DIVISION) << "the league opens at level 5";

    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_challenge")) << shownNames();
    EXPECT_TRUE(isShown("btn_settings"));
    EXPECT_TRUE(isTextShown("League unlocks at")) << "a new player is told where the league opens";
    seconds(1.0f);
    const std::string path = screenshot("main-menu.png");
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 10000u);

    // The row scrolls with the finger; a tap on a button leads on.
    auto* view = dynamic_cast<MainScreen*>(this->view());
    ASSERT_NE(view, nullptr);
    ScrollableLayer* row = view->getLayer()->getScrollView();
    const float start = row->getInternalLayer()->getPositionX();
    drag({900, 400}, {500, 400});
    seconds(0.5f);
    EXPECT_LT(row->getInternalLayer()->getPositionX(), start);
    screenshot("main-menu-scrolled.png");
    // How far a fling carries depends on the finger's speed, which frames held up by the server
    // change: the row is scrolled back to its start, where the first tile shows whatever it did.
    drag({500, 400}, {900, 400});
    seconds(2.0f);
    EXPECT_FLOAT_EQ(row->getInternalLayer()->getPositionX(), start);
    ASSERT_TRUE(press("btn_challenge"));
    EXPECT_TRUE(untilMatchList());
}

}  // namespace
}  // namespace pool::testing
