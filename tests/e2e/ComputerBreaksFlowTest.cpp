// A match whose toss the computer wins, through the screens against the local server: whether the
// computer's push comes in before the toss starts, while the coin flies or once the toss is over,
// the table goes on to the replay of the computer's turn and to the player's own turn without a
// detour through the match list, no move of the computer is replayed twice, and every table shows
// the balls where the server put them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "model/Cue.h"
#include "model/ConfigUpdate.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "support/GameDriver.h"
#include "java/desktop/DesktopPush.h"
#include "ServerProxy.h"

namespace pool::testing {
namespace {

enum class PushAt { BEFORE_TOSS, DURING_TOSS, AFTER_TOSS };

class ComputerBreaksFlowTest : public GameDriver, public ::testing::WithParamInterface<PushAt> {
  protected:
    // The computer wins the toss with this seed.
    static constexpr unsigned long long COMPUTER_BREAKS_SEED = 1;

    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.match.seed = COMPUTER_BREAKS_SEED;
        // Before and during the toss the test holds the frames until the push is in, so the
        // computer only has to wait for the start.
        settings.match.computerDelay = std::chrono::milliseconds(1200);
    }

    // After the toss: the device's push polls are held until the toss is over, however long the
    // toss takes in real time on a slow build.
    void SetUp() override {
        GameDriver::SetUp();
        if (GetParam() != PushAt::AFTER_TOSS)
            return;
        proxy_ = std::make_unique<ServerProxy>(server().port());
        proxy_->setRule([over = tossOver_](const std::string& method, const std::string& path) {
            ServerProxy::Verdict verdict;
            if (method == "GET" && path == std::string("/") + java::DesktopPush::POLL_PATH)
                verdict.holdUntil = [over] { return over->load(); };
            return verdict;
        });
        baseUrl = proxy_->url();
        relaunch();
    }
    void TearDown() override {
        *tossOver_ = true;
        GameDriver::TearDown();
        proxy_.reset();
    }

    std::unique_ptr<ServerProxy> proxy_;
    std::shared_ptr<std::atomic<bool>> tossOver_ = std::make_shared<std::atomic<bool>>(false);

    // Holds the game still (no frames run) until the push service has handed over another push:
    // the game takes it at the next frame, wherever it stands now.
    bool holdUntilPushed(unsigned long long handedBefore, float maxSeconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(maxSeconds * 1000));
        while (java::desktopPushPayloadsHandedOver() <= handedBefore) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_P(ComputerBreaksFlowTest, TheTableGoesOnToTheOwnTurnWhenTheComputersPushCame) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(signUp());
    ConfigUpdate::getInstance()->checkConfigUpdates();
    ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";
    const long long player = ServerRequest::getCurrentUser();
    const unsigned long long handedBefore = java::desktopPushPayloadsHandedOver();

    StartMatchScreenState::getInstance()->setShouldForceShow(true);
    ScreenState::changeState(StartMatchScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_computer"));
    ASSERT_TRUE(press("btn_computer"));
    // The start's answer is in: the toss's table loads.
    ASSERT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); }));
    MatchController* controller = MatchController::getInstance();
    const int matchId = controller->getCurrentMatchId();
    {
        server::Database database(serverDatabasePath());
        server::MatchStore store(database);
        const std::optional<server::MatchRecord> record = store.findMatch(matchId);
        ASSERT_TRUE(record.has_value());
        ASSERT_NE(record->breaker, player) << "seed " << COMPUTER_BREAKS_SEED << " no longer lets the computer break";
    }
    if (GetParam() == PushAt::BEFORE_TOSS) {
        ASSERT_TRUE(holdUntilPushed(handedBefore)) << "the computer's break was never pushed";
    }

    FlippingCoinScreen* toss = untilToss();
    ASSERT_NE(toss, nullptr) << shownNames();
    if (GetParam() == PushAt::DURING_TOSS) {
        ASSERT_TRUE(until([toss] { return toss->getCoin()->getNumberOfRunningActions() > 0; }, 5)) << "the coin never flew";
        frames(20);
        ASSERT_EQ(state(), FlippingCoinScreenState::getInstance());
        ASSERT_FALSE(toss->isFinished());
        ASSERT_TRUE(holdUntilPushed(handedBefore)) << "the computer's break was never pushed";
    }
    if (GetParam() == PushAt::AFTER_TOSS) {
        ASSERT_TRUE(until([] { return state() != FlippingCoinScreenState::getInstance(); }));
        ASSERT_EQ(java::desktopPushPayloadsHandedOver(), handedBefore) << "a push came through the held polls";
        *tossOver_ = true;
    }

    // On to the player's own turn, through the replay of the computer's turn, never by the list.
    RestWatch rests;
    bool left = false;
    ASSERT_TRUE(untilOwnTurn(60, &left)) << "no own turn; on " << screen() << " (" << typeid(*state()).name()
                                    << "); shown:" << shownNames();
    EXPECT_FALSE(left) << "the match list came up on the way";
    const Match* match = PlayScreenState::getInstance()->getWorkingMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getId(), matchId);
    EXPECT_GT(match->getLastMoveNum(), 0) << "the computer broke";
    EXPECT_TRUE(tableAsServerDecided(tableAwaitingShot()->getPoolLayer(), matchId, match->getLastMoveNum(), "own turn"));
    EXPECT_TRUE(restsAsServerDecided(rests, true));
    screenshot(std::string("computer-breaks-own-turn-") +
               (GetParam() == PushAt::BEFORE_TOSS ? "before" : GetParam() == PushAt::DURING_TOSS ? "during" : "after") +
               ".png");
}

INSTANTIATE_TEST_SUITE_P(PushTimes, ComputerBreaksFlowTest,
                         ::testing::Values(PushAt::BEFORE_TOSS, PushAt::DURING_TOSS, PushAt::AFTER_TOSS),
                         [](const ::testing::TestParamInfo<PushAt>& info) {
                             return info.param == PushAt::BEFORE_TOSS   ? "PushBeforeTheToss"
                                    : info.param == PushAt::DURING_TOSS ? "PushWhileTheCoinFlies"
                                                                        : "PushAfterTheToss";
                         });

}  // namespace
}  // namespace pool::testing
