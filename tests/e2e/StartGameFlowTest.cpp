// New matches started from the start-game menu in the whole game against the local server: the
// computer and a random opponent waiting in the queue, each reaching the coin toss; a random start
// with nobody waiting puts the player in the queue; the recent opponents list the random
// opponent. Each screen is saved as a screenshot.
#include <json/value.h>

#include <string>

#include "core/Localiser.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/RematchScreen.h"
#include "screens/play/Slider.h"
#include "screens/play/RematchScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "support/GameDriver.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

class StartGameFlowTest : public GameDriver {
  protected:
    // The computer keeps its turn for the whole test: the tables looked at stay as they are.
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.match.computerDelay = std::chrono::minutes(10);
    }

    // Another player of the server who waits in the queue for a random opponent; their id.
    int queuedPlayer() {
        const OtherPlayer player = signUpOtherPlayer();
        int status = 0;
        const Json::Value queued = asOtherPlayer(player, "POST", "/start_match_with_random", Json::Value(), &status);
        return status == 200 && queued.isMember("q") ? player.id : 0;
    }

    bool openMenu() {
        StartMatchScreenState::getInstance()->setShouldForceShow(true);
        ScreenState::changeState(StartMatchScreenState::getInstance());
        return untilShown("btn_computer");
    }
};

TEST_F(StartGameFlowTest, TheComputerAndARandomOpponentStartFromTheMenu) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(signUp());
    ASSERT_TRUE(openMenu()) << shownNames();
    seconds(0.5f);
    screenshot("start-game-menu.png");

    ASSERT_TRUE(press("btn_computer"));
    ASSERT_TRUE(untilToss()) << shownNames();
    screenshot("start-computer-toss.png");

    // Somebody waits for a random opponent: the player's random start pairs them.
    const int other = queuedPlayer();
    ASSERT_GT(other, 0);
    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(press("btn_random"));
    ASSERT_TRUE(untilToss()) << shownNames();
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatch()->getOpponentId(), other);
    screenshot("start-random-toss.png");

    // Nobody waits now: the player is queued, told so, and the random button searches.
    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(press("btn_random"));
    ASSERT_TRUE(until([] { return Player::isQueued() && view()->getLastDialog() &&
                                  view()->getLastDialog()->kind == BasicScreen::ERROR_DIALOG; }));
    EXPECT_EQ(view()->getLastDialog()->text, Localiser::getText("error_10308"));
    EXPECT_TRUE(isShown("cmp_random_waiting"));
    seconds(0.5f);
    screenshot("start-random-queued.png");
    seconds(3.0f);

    // The recent opponents, at the end of the row: the random opponent, with a challenge button.
    drag({1100, 400}, {300, 400});
    seconds(0.5f);
    ASSERT_TRUE(press("btn_recent"));
    ASSERT_TRUE(untilShown(RematchScreen::challengeButtonName(other))) << shownNames();
    seconds(0.5f);
    screenshot("recent-opponents.png");
    EXPECT_EQ(state(), RematchScreenState::getInstance());

    // Another match against the computer, on to its table: the panel of the other matches.
    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(press("btn_computer"));
    ASSERT_TRUE(untilToss());
    ASSERT_TRUE(until([] { return state() != FlippingCoinScreenState::getInstance(); }));
    // The table as the own turn shows it (the after-turn table that slides the panel in shows
    // the same view).
    PlayScreenState::getInstance()->setShouldForceShow(true);
    ASSERT_TRUE(enter(PlayScreenState::getInstance())) << shownNames();
    ASSERT_TRUE(dynamic_cast<PlayScreen*>(view()) && isShown("btn_menu")) << shownNames();
    auto* table = dynamic_cast<PlayScreen*>(view());
    table->showSlider();
    ASSERT_NE(table->getSlider(), nullptr);
    seconds(0.5f);
    screenshot("match-slider.png");
    ASSERT_TRUE(press(Slider::TOGGLE));
    seconds(0.7f);
    screenshot("match-slider-down.png");
}

}  // namespace
}  // namespace pool::testing
