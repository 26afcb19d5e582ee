// A match against the computer left by its own player, through the screens against the local
// server, from a sign-in on the first screen: on the own turn the last move is replayed from the
// options (its balls move and come to rest where the server put them) and the next own shot still
// moves the balls; the match is forfeited; the match list shows it as finished with its dismiss
// button; and the event list opened from the main menu afterwards leads back to the main menu,
// not to the forfeited match's table that the forfeit left stored as the way back.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "core/ConfigStore.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/ForfeitScreen.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/ReplayLastMoveScreenState.h"
#include "screens/start/FirstScreen.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

class ForfeitedMatchFlowTest : public GameDriver {
  protected:
    // The computer wins the toss: the first own turn follows the replay of its break.
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.match.seed = 2;
    }
};

TEST_F(ForfeitedMatchFlowTest, ReplayedForfeitedAndListedThenTheEventListLeadsHome) {
    ASSERT_TRUE(untilStartedUp());
    // A player who has seen the gameplay tutorial: the guest sign-in leads to the prompt chain.
    setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(throughPromptChain());
    ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";
    // Replays run fast, as the replay panel's button sets them: the computer's turns can be long.
    setConfigInt(PoolLayer::REPLAY_SPEED, 3, false);

    ASSERT_TRUE(press("btn_challenge"));
    ASSERT_TRUE(untilMatchList());
    ASSERT_TRUE(press(LeagueMatchesScreenState::NEW_GAME_BUTTON));
    ASSERT_TRUE(until([] { return isPressable("btn_computer"); })) << shownNames();
    ASSERT_TRUE(press("btn_computer"));
    ASSERT_NE(untilToss(), nullptr) << shownNames();
    MatchController* controller = MatchController::getInstance();
    const int matchId = controller->getCurrentMatchId();

    // On to an own turn after at least one move, so that leaving counts as a forfeit.
    RestWatch rests;
    for (int shots = 0;; ++shots) {
        ASSERT_LT(shots, 6) << "no own turn after a move";
        ASSERT_TRUE(untilOwnTurn(120)) << "on " << screen() << "; shown:" << shownNames();
        if (PlayScreenState::getInstance()->getWorkingMatch()->getLastMoveNum() > 0)
            break;
        ASSERT_TRUE(playWatchedShotAt(chooseTarget(), rests));
    }

    // The last move replayed from the options: its shot runs and rests where the server put it.
    ASSERT_TRUE(press(GamePlayScreen::MENU_BUTTON));
    ASSERT_TRUE(until([] { return isPressable(PlayScreen::REPLAY_BUTTON); }, 5)) << shownNames();
    ASSERT_TRUE(press(PlayScreen::REPLAY_BUTTON));
    ASSERT_TRUE(until([] { return state() == ReplayLastMoveScreenState::getInstance(); }));
    const size_t restsBefore = rests.seen().size();
    ASSERT_TRUE(untilOwnTurn(120)) << "the replay did not lead back; on " << screen() << "; shown:" << shownNames();
    EXPECT_GT(rests.seen().size(), restsBefore) << "the replayed shot never came to rest";
    ASSERT_TRUE(restsAsServerDecided(rests, true));
    // The own shot after it moves the balls from the frame after the strike.
    ASSERT_TRUE(playWatchedShotAt(chooseTarget(), rests));
    ASSERT_TRUE(until([&] {
        return !rests.seen().empty() && serverBallsAfter(rests.seen().back().matchId, rests.seen().back().afterMove);
    })) << "the own shot never came to rest, or the server never decided it";
    ASSERT_TRUE(restsAsServerDecided(rests, true));

    // Forfeited from the options of the next own turn (a waiting table may move on under the
    // finger when the computer's turn ends), whose table stands as the server left it.
    ASSERT_TRUE(untilOwnTurn(120)) << "on " << screen() << " (" << typeid(*state()).name() << "); shown:" << shownNames();
    {
        const Match* match = PlayScreenState::getInstance()->getWorkingMatch();
        EXPECT_TRUE(tableAsServerDecided(tableAwaitingShot()->getPoolLayer(), matchId, match->getLastMoveNum(), "own turn"));
    }
    ASSERT_TRUE(press(GamePlayScreen::MENU_BUTTON));
    ASSERT_TRUE(until([] { return isPressable(PlayScreen::FORFEIT_BUTTON); }, 5)) << shownNames();
    ASSERT_TRUE(press(PlayScreen::FORFEIT_BUTTON));
    ASSERT_TRUE(until([] { return isPressable(ForfeitScreenState::FORFEIT_BUTTON); })) << shownNames();
    ASSERT_TRUE(press(ForfeitScreenState::FORFEIT_BUTTON));

    // Finished on the match list, with its dismiss button.
    ASSERT_TRUE(untilMatchList());
    const std::string suffix = LeagueMatchesLayer::suffixOf(matchId);
    EXPECT_TRUE(untilShown(LeagueMatchesLayer::BOX_PREFIX + suffix, 5)) << "the forfeited match is gone;" << shownNames();
    EXPECT_TRUE(isShown(LeagueMatchesLayer::DISMISS_PREFIX + suffix)) << "no dismiss button";
    seconds(0.5f);
    screenshot("forfeited-match-list.png");

    // The list's back leads to the main menu; the event list's back leads there again.
    back();
    ASSERT_TRUE(throughPromptChain());
    ASSERT_TRUE(press(MainScreenState::EVENTS_BUTTON));
    ASSERT_TRUE(until([] { return state() == MiniGameCompetitionSelectionScreenState::getInstance() && view() && view()->isEnabled(); }));
    back();
    ASSERT_TRUE(throughPromptChain()) << "the event list's back did not lead to the main menu";
    EXPECT_EQ(state(), MainScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
