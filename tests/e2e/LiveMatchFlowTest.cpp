// Live matches in the whole game against the local server: the signed-in player queues for a
// live opponent, another player of the server (a plain HTTP client: the game's controllers are
// one per process) comes along, and the queue reveals them and hands over to the toss; a wait
// that finds nobody ends on the main menu; the forfeit prompt and the cue shop of a live turn
// come back to the table or follow the match when the turn ran out. One clock, moved by hand,
// drives the server's deadlines and the game's turn clocks.
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <mutex>
#include <string>

#include "engine/scene/Label.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/WebResponse.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/ForfeitScreen.h"
#include "screens/play/LiveMatchCueManagementScreenState.h"
#include "screens/play/LiveMatchForfeitScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/StartLiveMatchScreen.h"
#include "screens/play/StartLiveMatchScreenState.h"
#include "support/GameDriver.h"
#include "table/MatchAction.h"
#include "table/TimerUI.h"

namespace pool::testing {
namespace {

using namespace std::chrono_literals;

class LiveMatchFlowTest : public GameDriver {
  protected:
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.match.liveQueueTimeout = 60s;
        settings.clock = [this] {
            std::lock_guard<std::mutex> lock(clockMutex_);
            return std::chrono::steady_clock::time_point() + 1000h + offset_;
        };
    }
    void SetUp() override {
        setWallClockForTests([this] {
            std::lock_guard<std::mutex> lock(clockMutex_);
            return addMilliseconds(timeval{2000000000, 0}, offset_.count());
        });
        GameDriver::SetUp();
        ASSERT_TRUE(untilStartedUp());
    }
    void TearDown() override {
        GameDriver::TearDown();
        resetWallClockForTests();
    }

    void advance(std::chrono::milliseconds by) {
        std::lock_guard<std::mutex> lock(clockMutex_);
        offset_ += by;
    }

    bool signUp() {
        bool done = false;
        ServerRequest::signupGuest([&done](WebResponse*) { done = true; });
        return until([&] { return done; }) && ServerRequest::isLoggedIn();
    }

    // The other player, over plain HTTP.
    Json::Value other(const std::string& method, const std::string& path, Json::Value body = Json::Value()) {
        httplib::Client client("127.0.0.1", server().port());
        if (otherToken_.empty()) {
            auto signedUp = client.Post("/users/sign_up_guest", R"({"api": 20, "user": {"language": "en"}})",
                                        "application/json");
            Json::Value account;
            if (signedUp)
                Json::Reader().parse(signedUp->body, account);
            otherToken_ = account["auth_token"].asString();
            otherName_ = account["username"].asString();
        }
        body["api"] = 20;
        body["auth_token"] = otherToken_;
        const std::string text = Json::FastWriter().write(body);
        auto reply = method == "PUT" ? client.Put(path.c_str(), text, "application/json")
                                     : client.Post(path.c_str(), text, "application/json");
        Json::Value answer;
        if (reply)
            Json::Reader().parse(reply->body, answer);
        return answer;
    }

    // Into the queue as the start-game menu leads there.
    bool queue() {
        StartLiveMatchScreenState* queueState = StartLiveMatchScreenState::getInstance();
        state()->observeStateChange(queueState, [queueState] { queueState->startLiveMatch(); });
        ScreenState::changeState(queueState);
        const bool shown = untilScreen(StartLiveMatchScreen::LAYOUT) && untilShown(StartLiveMatchScreen::WAITING_LABEL);
        EXPECT_TRUE(shown) << screen();
        const bool queued = until([] { return Player::isQueuedForLiveMatch(); });
        EXPECT_TRUE(queued);
        return shown && queued;
    }

    // Queued, paired with the other player, and through the toss to the live table.
    bool liveTable() {
        if (!signUp() || !queue())
            return false;
        other("POST", "/start_live_match_with_random");
        return until([] {
            ScreenState* s = ScreenState::getCurrentState();
            return s == LiveMatchPlayScreenState::getInstance() || s == LiveMatchWatchingScreenState::getInstance();
        }, 60.0f);
    }

    static std::string labelText(const char* name) {
        auto* label = dynamic_cast<engine::Label*>(object(name));
        return label ? label->getString() : "";
    }

    void watchTillTheTurnPasses(bool withPushId);

    std::mutex clockMutex_;
    std::chrono::milliseconds offset_{0};
    std::string otherToken_, otherName_;
};

TEST_F(LiveMatchFlowTest, TheQueuePairsTheTwoPlayersRevealsTheOpponentAndLeadsToTheToss) {
    ASSERT_TRUE(signUp());
    ASSERT_TRUE(queue());
    seconds(0.5f);
    EXPECT_EQ(labelText(StartLiveMatchScreen::OPPONENT_NAME), "...") << shownNames();
    EXPECT_TRUE(isShown(StartLiveMatchScreen::SPIN_TIMER));
    screenshot("live-queue.png");
    // No way out: the key and the buttons keep the queue.
    back();
    frames(2);
    EXPECT_EQ(state(), StartLiveMatchScreenState::getInstance());

    const Json::Value matched = other("POST", "/start_live_match_with_random");
    ASSERT_TRUE(matched.isMember("id")) << matched.toStyledString();
    ASSERT_TRUE(until([&] { return labelText(StartLiveMatchScreen::OPPONENT_NAME) == otherName_; }));
    EXPECT_FALSE(isShown(StartLiveMatchScreen::SPIN_TIMER));
    EXPECT_FALSE(isShown(StartLiveMatchScreen::WAITING_LABEL));
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), matched["id"].asInt());
    screenshot("live-reveal.png");
    seconds(1.5f);
    EXPECT_EQ(state(), StartLiveMatchScreenState::getInstance());
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() == FlippingCoinScreenState::getInstance(); }, 1.0f));
}

TEST_F(LiveMatchFlowTest, AFailedStartIsTriedAgainAndAWaitWithoutOpponentEndsOnTheMenu) {
    ASSERT_TRUE(signUp());
    StartLiveMatchScreenState* queueState = StartLiveMatchScreenState::getInstance();
    ScreenState::changeState(queueState);
    ASSERT_TRUE(untilScreen(StartLiveMatchScreen::LAYOUT));
    // The start request failed: the error shows, and the start goes out again a little later.
    queueState->startLiveMatchQueued(new WebResponse("", "Try again", nullptr, WebResponseType::ERROR, 422));
    EXPECT_FLOAT_EQ(queueState->getRetryDelay(), 3.0f);
    EXPECT_FALSE(Player::isQueuedForLiveMatch());
    ASSERT_TRUE(until([] { return Player::isQueuedForLiveMatch(); }, 5.0f));

    // Nobody comes: the server gives up on the wait, and the player is back on the menu.
    seconds(2.0f);
    EXPECT_EQ(state(), queueState);
    advance(61s);
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() == MainScreenState::getInstance(); }, 10.0f));
    EXPECT_FALSE(Player::isQueuedForLiveMatch());
    // The message is up over the menu, which it holds still until it goes.
    EXPECT_TRUE(until([] { return view() && !view()->isEnabled(); }, 2.0f));
}

TEST_F(LiveMatchFlowTest, TheForfeitPromptAndTheCueShopComeBackToTheTurnOrFollowTheMatch) {
    ASSERT_TRUE(liveTable());
    ScreenState* table = state();
    Match* match = MatchController::getInstance()->getCurrentMatch();
    ASSERT_NE(match, nullptr);
    const int matchId = match->getId();

    // Cancelled with time left: back to the same table.
    ScreenState::storeCurrentState();
    LiveMatchForfeitScreenState* prompt = LiveMatchForfeitScreenState::getInstance();
    prompt->setMatch(match);
    ScreenState::changeState(prompt);
    ASSERT_TRUE(untilShown(ForfeitScreenState::CANCEL_BUTTON));
    EXPECT_EQ(prompt->getMatchId(), matchId);
    ASSERT_TRUE(press(ForfeitScreenState::CANCEL_BUTTON));
    EXPECT_EQ(state(), table);

    // Cancelled once the turn ran out (and the server took it): the live match is read again.
    ScreenState::storeCurrentState();
    prompt->setMatch(MatchController::getInstance()->getCurrentMatch());
    ScreenState::changeState(prompt);
    ASSERT_TRUE(untilShown(ForfeitScreenState::CANCEL_BUTTON));
    const long long firstMover = MatchController::getInstance()->getCurrentMatch()->getCurrentUserId();
    advance(35s);
    // The back key cancels as the button does.
    back();
    ASSERT_TRUE(until([&] {
        const Match* m = MatchController::getInstance()->getCurrentMatch();
        return state() != prompt && m && m->getCurrentUserId() != firstMover;
    }));
    ScreenState* expected = firstMover == ServerRequest::getCurrentUser()
                                ? static_cast<ScreenState*>(LiveMatchWatchingScreenState::getInstance())
                                : LiveMatchPlayScreenState::getInstance();
    EXPECT_EQ(state(), expected);

    // The cue shop from the player's own turn: the timer counts on it; left in time, the turn
    // comes back, left after "turn_ended", the match is read again.
    if (state() != LiveMatchPlayScreenState::getInstance()) {
        other("PUT", "/auto_forfeit_turn/" + std::to_string(matchId));
        MatchController::getInstance()->updateCurrentLiveMatchFromServer();
        ASSERT_TRUE(until([] { return MatchController::getInstance()->getCurrentMatch() &&
                                      MatchController::getInstance()->getCurrentMatch()->isValidAction(MatchAction::PLAY_TURN); }));
        ScreenState::changeState(LiveMatchPlayScreenState::getInstance());
    }
    ScreenState::storeCurrentState();
    LiveMatchCueManagementScreenState* shop = LiveMatchCueManagementScreenState::getInstance();
    ScreenState::changeState(shop);
    ASSERT_TRUE(untilScreen(LiveMatchCueManagementScreenState::SCREEN_NAME));
    ASSERT_NE(shop->getTimer(), nullptr);
    seconds(0.5f);
    screenshot("live-cue-shop.png");
    back();
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() == LiveMatchPlayScreenState::getInstance(); }));

    ScreenState::storeCurrentState();
    ScreenState::changeState(shop);
    ASSERT_TRUE(untilScreen(LiveMatchCueManagementScreenState::SCREEN_NAME));
    advance(34s);
    ASSERT_TRUE(until([&] { return shop->hasTurnEnded(); }));
    back();
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() == LiveMatchWatchingScreenState::getInstance(); }));
}

// The watcher polls every 2.0 s with a push id (the desktop always has one), and without one
// once idle for 5 s (its idle step is run by hand here); either way it hears that the opponent
// let the turn run out (the server took it) and hands over.
void LiveMatchFlowTest::watchTillTheTurnPasses(bool withPushId) {
    ASSERT_TRUE(liveTable());
    ASSERT_FALSE(DeviceNotificationHelper::getRegistrationId().empty());
    LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
    if (state() != watching) {
        // The player breaks: the turn is given away first.
        MatchController::getInstance()->autoForfeitTurn();
        ASSERT_TRUE(until([] { const Match* m = MatchController::getInstance()->getCurrentMatch();
                               return m && !m->isOwnTurn(); }));
    }
    watching->setShouldForceShow(true);
    ScreenState::changeState(watching);
    EXPECT_EQ(watching->getMatchId(), MatchController::getInstance()->getCurrentMatchId());
    const int polls = watching->getPollCount();
    if (withPushId) {
        seconds(1.0f);
        EXPECT_EQ(watching->getPollCount(), polls);
        seconds(1.5f);
        EXPECT_EQ(watching->getPollCount(), polls + 1);
    } else {
        watching->pollIfSlow(0);
        EXPECT_EQ(watching->getPollCount(), polls);
        advance(5100ms);
        watching->pollIfSlow(0);
        EXPECT_EQ(watching->getPollCount(), polls + 1);
    }
    frames(10);
    EXPECT_EQ(state(), watching);
    advance(34s);
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() == LiveMatchPlayScreenState::getInstance(); }, 20.0f));
    EXPECT_TRUE(MatchController::getInstance()->getCurrentMatch()->isOwnTurn());
}

TEST_F(LiveMatchFlowTest, TheWatcherWithAPushIdPollsEveryTwoSecondsAndTakesTheTurn) {
    watchTillTheTurnPasses(true);
}

TEST_F(LiveMatchFlowTest, TheWatchersIdlePollWaitsFiveSecondsAndTakesTheTurn) {
    watchTillTheTurnPasses(false);
}

}  // namespace
}  // namespace pool::testing
