// The popups of a match's start and end in the whole game against the local server: the toss of a
// match against the computer, the forfeit popup, an invitation from another player answered
// with accept, and the result popup of a won and a lost match; each is saved as a screenshot.
#include <json/value.h>

#include <string>

#include "engine/event/NotificationCenter.h"
#include "engine/scene/Sprite3D.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/AcceptDeclineScreen.h"
#include "screens/play/AcceptDeclineScreenState.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/ForfeitScreen.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/play/MatchOverScreen.h"
#include "screens/play/MatchOverScreenState.h"
#include "support/GameDriver.h"
#include "model/MatchState.h"

namespace pool::testing {
namespace {

class MatchPopupsFlowTest : public GameDriver {
  protected:
    void SetUp() override {
        GameDriver::SetUp();
        engine::NotificationCenter::getInstance()->addObserver(
            &target_, [this](engine::Ref*) { ++updates_; }, MatchController::HAS_UPDATED);
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&target_);
        GameDriver::TearDown();
    }


    // Waits for the next "has_updated" of the match controller.
    bool updated() {
        const int before = updates_;
        return until([&] { return updates_ > before; });
    }

    // Another player of the server, who invites the signed-in one; the new match's id.
    int inviteFromAnotherPlayer() {
        Json::Value invite;
        invite["id"] = ServerRequest::getCurrentUser();
        int status = 0;
        const Json::Value match =
            asOtherPlayer(signUpOtherPlayer(), "POST", "/quick_start_match_with_id", invite, &status);
        return status == 200 ? match["id"].asInt() : 0;
    }

    static BasicScreen* dialog(const char* name) { return view() ? view()->getDialogLayer(name) : nullptr; }

    // A finished match of the signed-in player against the other one, with its rewards.
    static void showResult(int id, bool won) {
        const int me = ServerRequest::getCurrentUser();
        const int opponent = 9999;
        Player::addPlayer(Player::create(opponent, "Marla Quist"));
        auto* match = new Match(id, me, me, opponent, getStateForInt(301));
        match->setWinningUserId(won ? me : opponent);
        match->setMatchOutcomeType(won ? 1 : 0);
        match->setMatchOutcomePoint(won ? 12 : 0);
        match->setStreakAmount(won ? 3 : 0);
        match->setStreakPoint(won ? 5 : 0);
        match->setCreditReward(won ? 25 : 0);
        match->setMatchOutcomeXp(won ? 50 : 15);
        MatchController::getInstance()->setMatch(match);
        MatchController::getInstance()->setCurrentMatchId(id);
        ScreenState::changeState(MatchOverScreenState::getInstance());
    }

    int updates_ = 0;

  private:
    struct Target : engine::Ref {
    } target_;
};

TEST_F(MatchPopupsFlowTest, TheTossTheForfeitTheInvitationAndTheResultOverTheRealGame) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(signUp());

    // A match against the computer opens with the toss, which lands and leads on by itself.
    MatchController::getInstance()->startMatchWithBot();
    ASSERT_TRUE(updated());
    Match* match = MatchController::getInstance()->getCurrentMatch();
    ASSERT_NE(match, nullptr);
    ASSERT_TRUE(match->isValidAction(MatchAction::FLIP_COIN));
    FlippingCoinScreenState::getInstance()->setShouldForceShow(true);
    ScreenState::changeState(FlippingCoinScreenState::getInstance());
    FlippingCoinScreen* toss = nullptr;
    ASSERT_TRUE(until([&] {
        toss = dynamic_cast<FlippingCoinScreen*>(dialog(FlippingCoinScreen::DIALOG_LAYER_NAME));
        return toss && toss->getCoin();
    }));
    seconds(0.9f);
    screenshot("toss-flight.png");
    seconds(1.4f);
    EXPECT_FLOAT_EQ(toss->getCoin()->getRotation3D().x, match->getCoinTossResult() ? 90 : 270);
    screenshot("toss-result.png");
    ASSERT_TRUE(until([] { return state() != FlippingCoinScreenState::getInstance(); }));
    EXPECT_FALSE(match->isValidAction(MatchAction::FLIP_COIN));

    // The forfeit popup over the table; cancelled, the match goes on.
    ScreenState* table = state();
    ScreenState::storeCurrentState();
    ForfeitScreenState::getInstance()->setMatch(match);
    ScreenState::changeState(ForfeitScreenState::getInstance());
    ASSERT_TRUE(untilShown(ForfeitScreenState::CANCEL_BUTTON));
    screenshot("forfeit.png");
    ASSERT_TRUE(press(ForfeitScreenState::CANCEL_BUTTON));
    EXPECT_TRUE(until([&] { return state() == table; }));

    // Another player's invitation, answered from the match list: accepted, it starts with the toss.
    const int invitation = inviteFromAnotherPlayer();
    ASSERT_NE(invitation, 0);
    MatchController::getInstance()->forceInvalidate();
    MatchController::getInstance()->updateDataFromServer();
    ASSERT_TRUE(updated());
    Match* offered = MatchController::getInstance()->getMatch(invitation);
    ASSERT_NE(offered, nullptr);
    ASSERT_TRUE(offered->isValidAction(MatchAction::ACCEPT_CHALLENGE));
    ScreenState::changeState(LeagueMatchesScreenState::getInstance());
    ASSERT_TRUE(untilMatchList());
    ScreenState::storeCurrentState();
    MatchController::getInstance()->setCurrentMatchId(invitation);
    ScreenState::changeState(AcceptDeclineScreenState::getInstance());
    ASSERT_TRUE(untilShown(AcceptDeclineScreenState::ACCEPT_BUTTON));
    seconds(0.2f);
    screenshot("invitation.png");
    ASSERT_TRUE(press(AcceptDeclineScreenState::ACCEPT_BUTTON));
    ASSERT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); }));
    Match* accepted = MatchController::getInstance()->getCurrentMatch();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->getId(), invitation);
    EXPECT_FALSE(accepted->isValidAction(MatchAction::ACCEPT_CHALLENGE)) << "the server started it";
    ASSERT_TRUE(until([] { return state() != FlippingCoinScreenState::getInstance(); }));

    // The result of a won and of a lost match.
    for (const bool won : {true, false}) {
        showResult(won ? 90001 : 90002, won);
        ASSERT_TRUE(untilShown(MatchOverScreen::CLOSE_BUTTON));
        seconds(0.6f);
        screenshot(won ? "result-won.png" : "result-lost.png");
        ASSERT_TRUE(press(MatchOverScreen::CLOSE_BUTTON));
        ASSERT_TRUE(untilMatchList());
    }
}

}  // namespace
}  // namespace pool::testing
