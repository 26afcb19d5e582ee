// The match list in the whole game against the local server: a guest's match against the
// computer, started through the library, shows as its own-turn box after the list's refresh;
// the list with a few more kinds of match is saved as a screenshot, and a tap on the match
// against the computer opens its toss.
#include <filesystem>

#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "support/GameDriver.h"
#include "model/MatchState.h"

namespace pool::testing {
namespace {

class MatchListFlowTest : public GameDriver {
  protected:
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&target_);
        GameDriver::TearDown();
    }
    // A local match of the signed-in player, drawn at the next redraw.
    static Match* local(int id, int state, int current, int opponent) {
        auto* match = new Match(id, ServerRequest::getCurrentUser(), current, opponent, getStateForInt(state));
        match->setShouldUpdateFromServer(false);
        MatchController::getInstance()->setMatch(match);
        return match;
    }

    struct Target : engine::Ref {
    } target_;
};

TEST_F(MatchListFlowTest, AMatchAgainstTheComputerShowsInTheListAndOpensItsToss) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(signUp());
    int updated = 0;
    engine::NotificationCenter::getInstance()->addObserver(
        &target_, [&updated](engine::Ref*) { ++updated; }, MatchController::HAS_UPDATED);
    MatchController::getInstance()->startMatchWithBot();
    ASSERT_TRUE(until([&] { return updated > 0; }));
    const int id = MatchController::getInstance()->getCurrentMatchId();
    ASSERT_NE(id, MatchController::NO_MATCH_ID);

    MatchController::getInstance()->forceInvalidate();
    ScreenState::changeState(LeagueMatchesScreenState::getInstance());
    const std::string box = std::string(LeagueMatchesLayer::BOX_PREFIX) + LeagueMatchesLayer::suffixOf(id);
    ASSERT_TRUE(untilShown(box)) << shownNames();
    ASSERT_TRUE(until([] { return view() && view()->isEnabled(); })) << "the refresh's wait dialog goes";
    EXPECT_TRUE(isShown("btn_new_game"));
    EXPECT_TRUE(isShown("match_title_text" + LeagueMatchesLayer::suffixOf(id)));

    // More kinds beside it: their turn with pocketed balls, a finished win, an invitation sent to a
    // player the game does not know yet.
    const int me = ServerRequest::getCurrentUser();
    Player::addPlayer(Player::create(9999, "Marla Quist"));
    Match* theirs = local(900001, 203, 9999, 9999);
    theirs->setSecondsSinceLastUpdate(3600);
    theirs->setUserPocketedBalls({11, 14});
    theirs->setOpponentPocketedBalls({2, 3, 6});
    local(900002, 301, me, 9999)->setWinningUserId(me);
    local(900003, 101, 9998, 9998);
    LeagueMatchesScreenState::getInstance()->dataUpdateComplete(nullptr);
    ASSERT_TRUE(untilShown("match_button_900001"));
    EXPECT_TRUE(isShown("btn_framed_red_900002"));
    EXPECT_TRUE(isShown("loc_challenge_sent_900003"));
    EXPECT_TRUE(isShown("match_pocketed_ball_900001_14"));
    seconds(0.5f);
    const std::string path = screenshot("match-list.png");
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 10000u);

    ASSERT_TRUE(press(box));
    EXPECT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); })) << "on " << screen();
}

}  // namespace
}  // namespace pool::testing
