// Live matches in the whole game against the local server: the signed-in player queues for a
// live opponent, another player of the server (a plain HTTP client: the game's controllers are
// one per process) comes along, and the queue reveals them and hands over to the toss; a wait
// that finds nobody ends on the main menu; the forfeit prompt and the cue shop of a live turn
// come back to the table or follow the match when the turn ran out. One clock, moved by hand,
// drives the server's deadlines and the game's turn clocks.
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <random>
#include <string>

#include "ServerProxy.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite3D.h"
#include "engine/ui/MenuItem.h"
#include "java/JavaRegistry.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/ForfeitScreen.h"
#include "screens/play/LiveMatchCueManagementScreenState.h"
#include "screens/play/LiveMatchForfeitScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/StartLiveMatchScreen.h"
#include "screens/play/StartLiveMatchScreenState.h"
#include "server/ComputerOpponent.h"
#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"
#include "server/LiveMatches.h"
#include "server/ShotTable.h"
#include "support/GameDriver.h"
#include "model/MatchAction.h"
#include "table/PlayMovementHandler.h"
#include "table/PoolLayer.h"
#include "table/TimerUI.h"
#include "ui/PoolTutorial.h"

namespace pool::testing {
namespace {

using namespace std::chrono_literals;

class LiveMatchFlowTest : public GameDriver {
  protected:
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.match.liveQueueTimeout = 60s;
        settings.clock = [this] { return std::chrono::steady_clock::time_point() + 1000h + elapsed(); };
    }
    void SetUp() override {
        setWallClockForTests([this] { return addMilliseconds(timeval{2000000000, 0}, elapsed().count()); });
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
    // The time both clocks show: moved by hand, and on with the game's time where a fixture asks.
    std::chrono::milliseconds elapsed() {
        std::lock_guard<std::mutex> lock(clockMutex_);
        return offset_ + (onGameTime_ ? std::chrono::duration_cast<std::chrono::milliseconds>(gameElapsed())
                                      : std::chrono::milliseconds(0));
    }
    // How long after the pairing the first turn begins on the server: the reveal, the toss and
    // the allowance the devices take to show them.
    static std::chrono::milliseconds openingLead() {
        return server::LiveMatches::REVEAL_TIME + server::LiveMatches::TOSS_TIME + server::MatchSettings().liveTurnAllowance;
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
            otherId_ = account["id"].asInt64();
        }
        body["api"] = 20;
        body["auth_token"] = otherToken_;
        auto reply = [&] {
            if (method == "GET") {
                httplib::Params params;
                for (const std::string& name : body.getMemberNames())
                    params.emplace(name, body[name].asString());
                return client.Get(path, params, httplib::Headers());
            }
            const std::string text = Json::FastWriter().write(body);
            return method == "PUT" ? client.Put(path.c_str(), text, "application/json")
                                   : client.Post(path.c_str(), text, "application/json");
        }();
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
        if ((!ServerRequest::isLoggedIn() && !signUp()) || !queue())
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
    std::atomic<bool> onGameTime_{false};
    std::string otherToken_, otherName_;
    long long otherId_ = 0;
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
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() == FlippingCoinScreenState::getInstance(); }, 5.0f));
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
    advance(35s + openingLead());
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
    advance(34s + openingLead());
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() == LiveMatchPlayScreenState::getInstance(); }, 20.0f));
    EXPECT_TRUE(MatchController::getInstance()->getCurrentMatch()->isOwnTurn());
}

TEST_F(LiveMatchFlowTest, TheWatcherWithAPushIdPollsEveryTwoSecondsAndTakesTheTurn) {
    watchTillTheTurnPasses(true);
}

TEST_F(LiveMatchFlowTest, TheWatchersIdlePollWaitsFiveSecondsAndTakesTheTurn) {
    watchTillTheTurnPasses(false);
}

// The road through a live match with both players at the table: the game's own turns (the aim
// streamed to the other player, the turn timer running out, a shot struck on the table and sent
// live) and its watching (the other player's aim played back, the other's shot fetched and
// replayed), the turn handed over each way, and the end of the match seen by both. Both clocks
// run on with the game's time, so a turn loses what the table takes to show what came before it.
class LiveMatchRoadTest : public LiveMatchFlowTest {
  protected:
    LiveMatchRoadTest() { onGameTime_ = true; }
    static PlayScreen* table() { return dynamic_cast<PlayScreen*>(view()); }
    int matchId() const { return matchId_; }

    Json::Value serverMatch() { return other("GET", "/matches/" + std::to_string(matchId_)); }

    // Steps a quarter of a second at a time until the other player's request answers as asked.
    bool untilServer(const std::function<bool()>& condition, float maxSeconds = 40.0f) {
        for (float waited = 0; !condition(); waited += 0.25f) {
            if (waited > maxSeconds)
                return false;
            seconds(0.25f);
        }
        return true;
    }

    // The tips that a table may show hold the way on until the player closes them.
    void closeTips() {
        if (isShown(TutorialDeprecated::CLOSE_BUTTON))
            press(TutorialDeprecated::CLOSE_BUTTON);
    }

    // The own turn's own table displayed, aim streamer in place, ready for the player.
    bool untilOwnTurn(float maxSeconds = 30.0f) {
        LiveMatchPlayScreenState* own = LiveMatchPlayScreenState::getInstance();
        return until([&] {
            closeTips();
            return state() == own && table() && table()->isEnabled() && own->getWorkingMatch() &&
                   LiveMatchPlayScreenState::getStreamer() && !own->isUpdating() && own->getPendingMessages() == 0;
        }, maxSeconds);
    }

    bool untilWatching(float maxSeconds = 30.0f) {
        return until([&] {
            closeTips();
            return state() == LiveMatchWatchingScreenState::getInstance() && LiveMatchWatchingScreenState::getStreamer();
        }, maxSeconds);
    }

    // A strike the server takes from where the cue ball lies now, as the other player's device
    // would send it: aimed a little off, as a person misses now and then.
    Json::Value otherShot(int attempt) {
        const Json::Value m = serverMatch();
        server::EightBallRules::Turn turn;
        for (int i = 0; i < server::BALL_COUNT; ++i) {
            const Json::Value& ball = m["bp"][i];
            turn.balls[i] = ball.isMember("x") ? server::TablePoint{std::stod(ball["x"].asString()),
                                                                    std::stod(ball["y"].asString())}
                                               : server::TablePoint{server::OFF_TABLE, server::OFF_TABLE};
        }
        turn.breakShot = m["lmn"].asInt() == 0;
        std::mt19937_64 random(11 + attempt);
        const server::Strike strike =
            server::ComputerOpponent::choose(turn, false, *server::CueCatalogue::find(1), 1.0, random).strike;
        Json::Value shot(Json::objectValue);
        shot["cue_id"] = 1;
        shot["force_x"] = strike.forceX;
        shot["force_y"] = strike.forceY;
        shot["cue_angle"] = strike.cueAngle;
        shot["spin_radius"] = strike.spinRadius;
        shot["spin_angle"] = strike.spinAngle;
        shot["guideline_type"] = -100;
        shot["remaining_time"] = 20000;
        return shot;
    }

    // The game watches the other player's turn: the aim is played back on its table, each shot is
    // fetched and replayed, and the turn comes to the game with a shot that passes it (or given
    // up by the other after a few that kept it).
    void otherPlaysItsTurn(const std::string& shotName) {
        ASSERT_TRUE(untilWatching());
        LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
        // Appended, not "/" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
        // prepended to a temporary string.
        const std::string path = std::string("/").append(std::to_string(matchId_));
        Json::Value aim(Json::objectValue);
        aim["pm"]["mn"] = serverMatch()["lmn"].asInt() + 1;
        for (int r = 40; r < 50; ++r)
            aim["pm"]["mv"].append(r);
        other("PUT", "/play_movements" + path, aim);
        ASSERT_TRUE(until([] {
            const engine::Node* cue = table() && table()->getPoolLayer() ? table()->getPoolLayer()->getCue() : nullptr;
            return cue && std::fabs(cue->getRotation() - 49.0f) < 1.0f;
        }, 40.0f)) << "the other's aim played back on the table";
        if (!shotName.empty())
            screenshot(shotName);

        // Shots until one passes the turn (a few that keep it, then the other gives the turn up).
        for (int attempt = 0; state() != LiveMatchPlayScreenState::getInstance(); ++attempt) {
            if (attempt == 4) {
                other("PUT", "/auto_forfeit_turn" + path);
                break;
            }
            const Json::Value played = other("PUT", "/play_live_match" + path, otherShot(attempt));
            ASSERT_TRUE(played.isMember("id")) << played.toStyledString();
            const int moves = played["lmn"].asInt();
            // Announced, fetched and replayed; meanwhile the back key does nothing.
            ASSERT_TRUE(until([&] {
                const Match* m = MatchController::getInstance()->getCurrentMatch();
                return watching->getLastMoveNum() == moves && m && m->getLastMoveNum() == moves;
            }, 40.0f));
            back();
            EXPECT_NE(state(), LiveMatchForfeitScreenState::getInstance());
            ASSERT_TRUE(until([&] {
                closeTips();
                return state() == LiveMatchPlayScreenState::getInstance() ||
                       (state() == watching && watching->getPendingFinishSteps() == 0 &&
                        isShown(GamePlayScreen::BACK_BUTTON) &&
                        dynamic_cast<engine::MenuItem*>(object(GamePlayScreen::BACK_BUTTON))->isEnabled());
            }, 30.0f)) << "the replayed shot routed on";
        }
        ASSERT_TRUE(untilOwnTurn());
        // The own turn's table stands where the server put the balls after the other's turn.
        const Match* turn = LiveMatchPlayScreenState::getInstance()->getWorkingMatch();
        EXPECT_TRUE(tableAsServerDecided(table()->getPoolLayer(), matchId_, turn->getLastMoveNum(), "live own turn"));
    }

    void strike() {
        PoolLayer* pool = table()->getPoolLayer();
        Match* match = MatchController::getInstance()->getCurrentMatch();
        if (match->isValidAction(MatchAction::PLACE_CUE_BALL_FOR_BREAK)) {
            BallSprite* cueBall = pool->getBallSprite(0);
            const engine::Vec2 at = cueBall->ball->getParent()->convertToWorldSpace(cueBall->ball->getPosition());
            drag(at, at + engine::Vec2(-60, 20));
            frames(5);
        }
        engine::Node* tab = pool->getObject(pool->getPowerBarTabName());
        ASSERT_NE(tab, nullptr);
        const engine::Vec2 start = centreOf(tab);
        drag(start, start + engine::Vec2(0, -160));
    }

    bool liveRoad() {
        if (!signUp())
            return false;
        // The table's physics and the cues come with the configuration, as at start-up.
        ConfigUpdate::getInstance()->checkConfigUpdates();
        if (!until([] { return Cue::getCuesCount() > 0; }))
            return false;
        if (!liveTable())
            return false;
        matchId_ = MatchController::getInstance()->getCurrentMatchId();
        return matchId_ > 0;
    }

    int matchId_ = 0;
};

TEST_F(LiveMatchRoadTest, BothPlayersTakeTurnsLiveUntilTheMatchEnds) {
    LiveTurnWatch turns;
    ASSERT_TRUE(liveRoad());
    LiveMatchPlayScreenState* own = LiveMatchPlayScreenState::getInstance();
    LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
    if (state() != own) {
        ASSERT_NO_FATAL_FAILURE(otherPlaysItsTurn(""));
    }

    // The own turn: the aim goes out to the other player while the player aims.
    ASSERT_TRUE(untilOwnTurn());
    ASSERT_TRUE(untilServer([&] {
        return other("GET", "/play_movements", [&] {
                   Json::Value p;
                   p["id"] = matchId_;
                   return p;
               }())["i"].asString() == "m";
    }, 20.0f)) << "the aim stream reached the other player";
    // The turn timer runs out on the table: the turn is given up on the server and the game
    // watches, its opponent's clock starting a little later.
    ASSERT_TRUE(until([&] { return state() == watching; }, 60.0f));
    EXPECT_FLOAT_EQ(watching->getTimerDelayAmount(), 1.5f);
    const Json::Value afterTimeOut = other("GET", "/current_live_match");
    EXPECT_EQ(afterTimeOut["cui"].asInt64(), otherId_);

    ASSERT_NO_FATAL_FAILURE(otherPlaysItsTurn("i32-live-watching.png"));
    // The own shot, struck on the table and sent live.
    const int before = serverMatch()["lmn"].asInt();
    screenshot("i32-live-own-turn.png");
    strike();
    ASSERT_TRUE(until([&] { return own->isUpdating() || state() != own; }, 5.0f)) << "the strike";
    ASSERT_TRUE(untilServer([&] { return serverMatch()["lmn"].asInt() > before; })) << "the server took the shot";
    ASSERT_TRUE(until([&] {
        closeTips();
        return (state() == own && !own->isUpdating() && own->getWorkingMatch() && own->getPendingMessages() == 0) ||
               state() == watching;
    }, 40.0f));
    // The own live shot came to rest where the server decided, on whichever table follows it.
    if (state() == watching) {
        ASSERT_TRUE(untilWatching());
    }
    ASSERT_TRUE(until([] { return table() && table()->getPoolLayer() && !table()->getPoolLayer()->isPlaying(); })) << "the own shot never rested";
    EXPECT_TRUE(tableAsServerDecided(table()->getPoolLayer(), matchId_, serverMatch()["lmn"].asInt(), "live own shot"));

    // The other player gives up: the game hears it (in the aim stream's answer on its own turn,
    // by push while watching), shows the win and the result.
    other("PUT", "/forfeit/" + std::to_string(matchId_));
    ASSERT_TRUE(until([&] {
        closeTips();
        return state() == MatchOverScreenState::getInstance();
    }, 40.0f))  << "the other's forfeit heard";
    const Json::Value ended = serverMatch();
    EXPECT_EQ(ended["wui"].asInt64(), ServerRequest::getCurrentUser());
    EXPECT_EQ(ended["ms"].asInt() / 100, 22);
    // Every own turn came up with its time, after the toss as after the other's replayed shot.
    EXPECT_GE(turns.shown().size(), 2u);
    for (const auto& [turn, seconds] : turns.shown())
        EXPECT_GE(seconds, 25) << "the own turn after move " << turn.second << " first showed";
}

// A match clock shorter than a turn: the first deadline of a mover ends the match on the server.
TEST_F(LiveMatchRoadTest, ASecondLaunchDuringTheLiveMatchResumesItOnItsTable) {
    ASSERT_TRUE(liveRoad());
    const int id = matchId();
    // The game ends and starts again with its stored session: start-up finds the live match the
    // server still runs (the configuration's "lmid", then "current_live_match") and goes back to
    // its table instead of the menu.
    relaunch();
    ASSERT_TRUE(until([&] {
        closeTips();
        ScreenState* s = state();
        return (s == LiveMatchPlayScreenState::getInstance() || s == LiveMatchWatchingScreenState::getInstance()) &&
               MatchController::getInstance()->getCurrentMatchId() == id && table() && table()->isEnabled();
    }, 60.0f)) << screen();
    screenshot("live-resumed.png");
}

class LiveMatchClockTest : public LiveMatchRoadTest {
  protected:
    void configure(server::Settings& settings) override {
        LiveMatchRoadTest::configure(settings);
        settings.match.liveMatchClock = 20s;
    }
};

TEST_F(LiveMatchClockTest, TheMoversClockRunsOutAndTheAimStreamsAnswerEndsTheMatchAsALoss) {
    ASSERT_TRUE(liveRoad());
    if (state() != LiveMatchPlayScreenState::getInstance())
        other("PUT", "/auto_forfeit_turn/" + std::to_string(matchId_));
    ASSERT_TRUE(untilOwnTurn());
    // Past the clock and its grace on the server; the table's own timer has not run out.
    advance(24s + openingLead());
    ASSERT_TRUE(until([&] { return state() == MatchOverScreenState::getInstance(); }, 40.0f));
    EXPECT_EQ(serverMatch()["wui"].asInt64(), otherId_);
}

TEST_F(LiveMatchClockTest, TheOpponentsClockRunsOutAndTheWatcherShowsTheWin) {
    ASSERT_TRUE(liveRoad());
    LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
    // The own turn's timer (the clock's 20 s) runs out on the table first.
    ASSERT_TRUE(until([&] { return state() == watching; }, 60.0f));
    ASSERT_TRUE(untilWatching());
    advance(24s + openingLead());
    ASSERT_TRUE(until([&] { return state() == MatchOverScreenState::getInstance(); }, 40.0f));
    EXPECT_EQ(serverMatch()["wui"].asInt64(), ServerRequest::getCurrentUser());
}

// The live table against a slow server that holds every poll a while: the watcher (polling
// every 2 s with a push id) and the aim stream of a device without one each keep one poll in
// flight, the next leaving after the last one's answer; the watching still goes on to the turn.
class LiveMatchSlowServerTest : public LiveMatchFlowTest {
  protected:
    void SetUp() override {
        LiveMatchFlowTest::SetUp();
        proxy_ = std::make_unique<ServerProxy>(server().port());
        baseUrl = proxy_->url();
        relaunch();
        // A fresh process forgets the test's clock.
        setWallClockForTests([this] {
            std::lock_guard<std::mutex> lock(clockMutex_);
            return addMilliseconds(timeval{2000000000, 0}, offset_.count());
        });
        ASSERT_TRUE(untilStartedUp());
    }
    void TearDown() override {
        LiveMatchFlowTest::TearDown();
        proxy_.reset();
    }
    // The watcher shown for the other player's turn, its polls held this long.
    void watchAgainstTheSlowServer(bool withPushId, const char* heldPath) {
        ASSERT_TRUE(liveTable());
        LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
        if (state() != watching) {
            MatchController::getInstance()->autoForfeitTurn();
            ASSERT_TRUE(until([] { const Match* m = MatchController::getInstance()->getCurrentMatch();
                                   return m && !m->isOwnTurn(); }));
        }
        const std::string path = heldPath;
        proxy_->setRule([path](const std::string& method, const std::string& called) {
            ServerProxy::Verdict verdict;
            // Real time: longer than a poll period of the unpaced frames, shorter than the
            // game's time-out.
            if (method == "GET" && called == path)
                verdict.delay = 500ms;
            return verdict;
        });
        watching->setShouldForceShow(true);
        ScreenState::changeState(watching);
        if (!withPushId) {
            // The desktop always has a push id: its Java layer answers none from here on, and the
            // streamer is started afresh by hand, as on a device without one.
            ASSERT_TRUE(until([] {
                auto* play = dynamic_cast<PlayScreen*>(view());
                return LiveMatchWatchingScreenState::getStreamer() != nullptr && play && play->isEnabled();
            }));
            seconds(0.5f);
            PlayMovementHandler* streamer = LiveMatchWatchingScreenState::getStreamer();
            streamer->stopObservingOpponent();
            java::JavaRegistry::getInstance().registerMethod(
                std::string(java::PACKAGE) + "notification/NotificationAdapter", "getRegistrationId",
                "()Ljava/lang/String;", [](const java::JArgs&) { return java::JValue(std::string()); });
            DeviceNotificationHelper::setRegistrationIdForTests("");
            streamer->startObservingOpponent();
        }
        ASSERT_TRUE(until([&] { return proxy_->count(path) >= 1; })) << screen();
        // Several poll periods of the game's time pass while one poll is held.
        const auto end = std::chrono::steady_clock::now() + 4s;
        while (std::chrono::steady_clock::now() < end) seconds(1.0f);
        // A busy machine may not have answered the first within those seconds.
        EXPECT_TRUE(until([&] { return proxy_->count(path) >= 2; })) << "the next poll followed the answer";
        EXPECT_EQ(proxy_->mostInFlight(path), 1) << path;
        EXPECT_EQ(state(), watching);
        proxy_->setRule({});
    }
    std::unique_ptr<ServerProxy> proxy_;
};

TEST_F(LiveMatchSlowServerTest, TheWatchersPollsDoNotPileUp) {
    watchAgainstTheSlowServer(true, "/polling_live_replay_move");
}

TEST_F(LiveMatchSlowServerTest, TheAimStreamsPollsOfADeviceWithoutAPushIdDoNotPileUp) {
    watchAgainstTheSlowServer(false, "/play_movements");
}

}  // namespace
}  // namespace pool::testing
