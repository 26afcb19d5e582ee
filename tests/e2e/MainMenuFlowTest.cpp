// The main menu as a new player first meets it: a guest signed in against the local game server,
// the menu built with its broadcast centre, the row scrolled, and a button that leads on.
#include <filesystem>

#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/competition/Achievement.h"
#include "screens/competition/Conference.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MenuLayer.h"
#include "screens/menu/MainScreenState.h"
#include "support/GameDriver.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

using MainMenuFlowTest = GameDriver;

TEST_F(MainMenuFlowTest, AGuestSeesTheMainMenuAndScrollsItsRow) {
    // Start-up does not lead past the splash yet.
    ASSERT_TRUE(untilScreen("splash_screen"));
    seconds(0.5f);
    // The library's own guest sign-in, with what the sign-in completions hand to the models.
    bool signedIn = false;
    ServerRequest::signupGuest([&](WebResponse* response) {
        ASSERT_TRUE(response->getError().empty()) << response->getError();
        const Json::Value& reply = *static_cast<Json::Value*>(response->getData());
        Achievement::resetAchievements();
        Achievement::updateUserAchievements(&reply);
        Conference::getCurrentConference()->updateConference(reply["conf"]);
        Conference::setCurrentSeasonNum(reply["sn"].asInt());
        Player::updateCredits(reply);
        signedIn = true;
    });
    ASSERT_TRUE(until([&] { return signedIn; }));
    EXPECT_TRUE(Conference::getSeasonSecondsRemaining() > 0) << "the local server's season runs";

    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_challenge")) << shownNames();
    EXPECT_TRUE(isShown("btn_settings"));
    EXPECT_TRUE(isShown("pos_league_timer_hrs_min")) << "every player plays in a division here";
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
    seconds(2.0f);
    ASSERT_TRUE(press("btn_challenge"));
    EXPECT_TRUE(until([] { return state() == LeagueMatchesScreenState::getInstance(); }));
}

}  // namespace
}  // namespace pool::testing
