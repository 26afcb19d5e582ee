// The player's own turn on the gameplay screen against the local server, played as a person
// plays it: the match against the computer opened on the table, the power bar pulled, the shot
// judged by the server, and the match routed on; screenshots before and after the shot.
#include <string>

#include "engine/scene/Sprite3D.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "support/GameDriver.h"
#include "table/PoolLayer.h"
#include "ui/PoolTutorial.h"

namespace pool::testing {
namespace {

class PlayTurnFlowTest : public GameDriver {
  protected:
    // What the start-up steps and the start-game menu will do: a guest account, the server's
    // configuration and a new match against the computer that has reached the player's turn.
    Match* matchOnOwnTurn() {
        bool signedUp = false;
        ServerRequest::signupGuest([&](WebResponse* response) { signedUp = response->getError().empty(); });
        EXPECT_TRUE(until([&] { return signedUp; }));
        ConfigUpdate::getInstance()->checkConfigUpdates();
        EXPECT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";
        MatchController* controller = MatchController::getInstance();
        controller->startMatchWithBot();
        EXPECT_TRUE(until([&] { return controller->getCurrentMatch() != nullptr; }));
        Match* match = controller->getCurrentMatch();
        // The computer may break first; its turn is played by the server at once.
        for (int tries = 0; match && !match->isValidAction(MatchAction::PLAY_TURN) && tries < 20; ++tries) {
            controller->updateCurrentMatchFromServer();
            seconds(0.5f);
            match = controller->getCurrentMatch();
        }
        return match;
    }
    static PlayScreen* playView() { return dynamic_cast<PlayScreen*>(view()); }
};

TEST_F(PlayTurnFlowTest, PlaysItsOwnTurnOnTheGameplayScreen) {
    ASSERT_TRUE(untilStartedUp());
    Match* match = matchOnOwnTurn();
    ASSERT_NE(match, nullptr);
    ASSERT_TRUE(match->isValidAction(MatchAction::PLAY_TURN));
    const int movesBefore = match->getLastMoveNum();

    // The match list opens the match on the play screen.
    ASSERT_TRUE(enter(PlayScreenState::getInstance()));
    ASSERT_EQ(screen(), "gameplay");
    ASSERT_TRUE(playView() && playView()->getPoolLayer());
    // The own-turn tips come first: the player reads and closes them.
    while (isShown(TutorialDeprecated::CLOSE_BUTTON)) {
        ASSERT_TRUE(press(TutorialDeprecated::CLOSE_BUTTON));
        frames(2);
    }
    ASSERT_TRUE(untilShown("cmp_player_stats"));
    seconds(0.5f);
    screenshot("i22-play-before-shot.png");

    PoolLayer* table = playView()->getPoolLayer();
    // At the break the player first places the cue ball inside the breaking area.
    if (match->isValidAction(MatchAction::PLACE_CUE_BALL_FOR_BREAK)) {
        BallSprite* cueBall = table->getBallSprite(0);
        ASSERT_NE(cueBall, nullptr);
        const engine::Vec2 at = cueBall->ball->getParent()->convertToWorldSpace(cueBall->ball->getPosition());
        drag(at, at + engine::Vec2(-60, 20));
        frames(5);
    }
    // The power bar pulled down and let go.
    engine::Node* tab = table->getObject(table->getPowerBarTabName());
    ASSERT_NE(tab, nullptr);
    const engine::Vec2 start = centreOf(tab);
    drag(start, start + engine::Vec2(0, -160));
    PlayScreenState* turn = PlayScreenState::getInstance();
    ASSERT_TRUE(until([&] { return turn->isUpdating() || turn->getPendingCompletions() > 0; }, 5))
        << "the strike";
    ASSERT_TRUE(until([&] { return turn->getPendingCompletions() == 0 && !turn->isUpdating(); }, 40))
        << "the server's answer and the end of the simulation: "
        << (view() && view()->getLastDialog() ? view()->getLastDialog()->text : std::string("no dialog"));
    // The shot's messages come up over the table.
    seconds(0.7f);
    screenshot("i22-play-after-shot.png");

    Match* after = MatchController::getInstance()->getCurrentMatch();
    ASSERT_NE(after, nullptr);
    EXPECT_GT(after->getLastMoveNum(), movesBefore) << "the server took the shot";
    EXPECT_FALSE(after->isValidAction(MatchAction::REFRESH_FROM_SERVER)) << "the answer replaced the waiting state";
    // Routed by the match: the next shot here, or on to the opponent's replay, the result or the
    // after-turn table.
    ASSERT_TRUE(until([&] {
        // A turn-passed tip holds the way on until the player closes it.
        if (isShown(TutorialDeprecated::CLOSE_BUTTON))
            press(TutorialDeprecated::CLOSE_BUTTON);
        return turn->getPendingMessages() == 0 && (ScreenState::getCurrentState() != turn || turn->getWorkingMatch());
    }, 10));
    if (ScreenState::getCurrentState() == turn) {
        EXPECT_TRUE(after->isValidAction(MatchAction::PLAY_TURN));
    } else {
        EXPECT_FALSE(after->isValidAction(MatchAction::PLAY_TURN) && !after->shouldShowOpponentReplay());
    }
}

}  // namespace
}  // namespace pool::testing
