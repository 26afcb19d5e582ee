// A whole match against the computer through the screens, against the local server: the toss,
// the player's own turns struck on the table, the computer's turns replayed, until the result
// popup; every shot is decided by the server. Pictures of the toss, a turn and the result.
#include <string>

#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/menu/PoolTutorial.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchOverScreen.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "support/GameDriver.h"
#include "table/PoolLayer.h"

namespace pool::testing {
namespace {

class WholeMatchFlowTest : public GameDriver {
  protected:
    void SetUp() override {
        GameDriver::SetUp();
        // Presses closer than 0.1 s are ignored: the game's own time decides, not how fast this
        // machine steps it.
        BasicScreen::setClock([] { return static_cast<int64_t>(engine::Director::getInstance()->getTotalFrames()) * 1000000 / 60; });
    }

    // The computer never misses: it clears the table once it is at the table, so a match ends
    // after a handful of shots.
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.match.computerMissRate = 0;
    }

    static PlayScreen* playView() { return dynamic_cast<PlayScreen*>(view()); }

    // Strikes when the own turn waits for the player: the power bar pulled down and let go.
    bool strikeWhenReady(int& shots) {
        PlayScreenState* turn = PlayScreenState::getInstance();
        PlayScreen* play = playView();
        if (state() != turn || !play || !play->isEnabled() || !play->getPoolLayer() || turn->isUpdating() ||
            turn->getPendingCompletions() > 0 || turn->getPendingMessages() > 0)
            return false;
        PoolLayer* table = play->getPoolLayer();
        engine::Node* tab = table->getObject(table->getPowerBarTabName());
        if (!tab || !isShown(table->getPowerBarTabName()))
            return false;
        const engine::Vec2 start = centreOf(tab);
        drag(start, start + engine::Vec2(0, -160));
        ++shots;
        return true;
    }
};

TEST_F(WholeMatchFlowTest, AMatchAgainstTheComputerFromTheTossToTheResult) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    bool signedUp = false;
    ServerRequest::signupGuest([&](WebResponse* response) { signedUp = response->getError().empty(); });
    ASSERT_TRUE(until([&] { return signedUp; }));
    ConfigUpdate::getInstance()->checkConfigUpdates();
    ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";
    MatchController* controller = MatchController::getInstance();
    controller->startMatchWithBot();
    ASSERT_TRUE(until([&] { return controller->getCurrentMatch() != nullptr; }));
    const int matchId = controller->getCurrentMatchId();

    // The start-game menu opens a new match with the toss.
    FlippingCoinScreenState::getInstance()->setShouldForceShow(true);
    ScreenState::changeState(FlippingCoinScreenState::getInstance());
    ASSERT_TRUE(until([] {
        auto* toss = dynamic_cast<FlippingCoinScreen*>(view() ? view()->getDialogLayer("flipping_coin") : nullptr);
        return toss && toss->getMessageLayer();
    }));
    seconds(0.6f);
    screenshot("match-toss.png");

    // Turns until the result: the player's own struck on the table, the computer's played by the
    // server and replayed here; the tips are read and closed.
    int shots = 0;
    bool pictured = false;
    ASSERT_TRUE(until(
        [&] {
            if (state() == MatchOverScreenState::getInstance())
                return true;
            if (isShown(TutorialDeprecated::CLOSE_BUTTON)) {
                press(TutorialDeprecated::CLOSE_BUTTON);
                return false;
            }
            if (strikeWhenReady(shots) && !pictured) {
                seconds(0.5f);
                screenshot("match-own-turn.png");
                pictured = true;
            }
            return false;
        },
        900))
        << "ended on " << screen() << " after " << shots << " shots";
    EXPECT_GE(shots, 1);
    ASSERT_TRUE(untilShown(MatchOverScreen::CLOSE_BUTTON));
    seconds(0.6f);
    screenshot("match-result.png");

    Match* match = controller->getMatch(matchId);
    ASSERT_NE(match, nullptr);
    EXPECT_NE(match->getWinningUserId(), Match::NO_WINNER) << "the server decided the match";
    EXPECT_FALSE(match->isValidAction(MatchAction::ARCHIVE)) << "the result was acknowledged";
    ASSERT_TRUE(press(MatchOverScreen::CLOSE_BUTTON));
    EXPECT_TRUE(until([] { return state() != MatchOverScreenState::getInstance(); }));
}

}  // namespace
}  // namespace pool::testing
