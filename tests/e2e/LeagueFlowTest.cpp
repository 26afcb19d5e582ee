// The league as a player opens it from the main menu: the local game server has placed the new
// player in a division and ranked it, and the league screen draws that ranking with its
// countdown.
#include "core/ConfigStore.h"
#include "model/Conference.h"
#include "screens/competition/LeagueLayer.h"
#include "screens/competition/LeagueScreen.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/start/EntryViewState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

using LeagueFlowTest = GameDriver;

TEST_F(LeagueFlowTest, TheMainMenuOpensTheRankingTheServerComputed) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    ScreenState::changeState(FirstScreenState::getInstance());
    ASSERT_TRUE(until([] {
        FirstScreen* entry = EntryViewState::getView();
        return entry && entry->isRunning() && isShown(FirstScreen::WIDE_BUTTON);
    }));
    seconds(0.5f);
    setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(until([] { return state() == PesterScreenState::getInstance(); })) << "on " << screen();
    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_bc_league")) << shownNames();
    seconds(1.0f);

    ASSERT_TRUE(press("btn_bc_league"));
    ASSERT_TRUE(until([] {
        auto* view = dynamic_cast<LeagueScreen*>(BasicScreen::getCurrentScreen());
        return view && view->getShowCount() > 0 && view->isEnabled();
    })) << "on " << screen();
    auto* view = dynamic_cast<LeagueScreen*>(BasicScreen::getCurrentScreen());
    LeagueLayer* ranking = view->getRankingLayer();
    EXPECT_GE(ranking->getRowsAdded(), 1);
    EXPECT_TRUE(ranking->isOwnRowAdded()) << "the player is ranked in the division";
    EXPECT_TRUE(isShown(LeagueScreen::TIMER_HOURS));
    EXPECT_EQ(getConfigInt(Conference::VIEWED_SEASON_KEY, 0), Conference::getCurrentSeasonNum());
    seconds(1.0f);
    screenshot("league.png");

    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(until([] { return state() != LeagueScreenState::getInstance(); })) << "on " << screen();
}

}  // namespace
}  // namespace pool::testing
