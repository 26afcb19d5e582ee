#include <json/reader.h>

#include <mutex>
#include <random>

#include "ServerFixture.h"
#include "ShotBody.h"
#include "server/ComputerOpponent.h"
#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"
#include "server/ErrorCode.h"
#include "server/LiveMatches.h"

namespace server {
namespace {

using namespace std::chrono_literals;

// Two players at a live table, with the server's clock driven by hand.
class LiveRoutesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stop();
        settings.match.seed = 5;
        settings.match.liveTurnTime = 10s;
        settings.match.liveMatchClock = 15s;
        settings.match.liveGrace = 3s;
        settings.match.liveQueueTimeout = 60s;
        settings.match.liveTurnAllowance = ALLOWANCE;
        settings.clock = [this] {
            std::lock_guard<std::mutex> lock(clockMutex);
            return now;
        };
        settings.wallClockMs = [this] {
            std::lock_guard<std::mutex> lock(clockMutex);
            return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        };
        start();
        a = guest();
        b = guest();
    }

    void advance(std::chrono::milliseconds by) {
        std::lock_guard<std::mutex> lock(clockMutex);
        now += by;
    }

    Reply call(const Player& p, const std::string& method, const std::string& path,
               Json::Value body = Json::Value(Json::objectValue)) {
        return callAs(p, method, path, std::move(body));
    }

    static Json::Value params(std::initializer_list<std::pair<const char*, long long>> list) {
        Json::Value v(Json::objectValue);
        for (const auto& [name, value] : list) v[name] = Json::Int64(value);
        return v;
    }

    // Pairs the two players; the match record as the second one got it.
    Json::Value pair() {
        Reply queued = call(a, "POST", "/start_live_match_with_random");
        EXPECT_EQ(queued.json, [] {
            Json::Value q;
            q["q"] = true;
            return q;
        }());
        Reply matched = call(b, "POST", "/start_live_match_with_random");
        EXPECT_EQ(matched.status, 200) << matched.body;
        return matched.json;
    }

    const Player& mover(const Json::Value& m) { return m["cui"].asInt64() == a.id ? a : b; }
    const Player& watcher(const Json::Value& m) { return m["cui"].asInt64() == a.id ? b : a; }

    Json::Value current(const Player& p) { return call(p, "GET", "/current_live_match").json; }

    Json::Value pollMove(const Player& p, long long id, long long moveNum) {
        return call(p, "GET", "/polling_live_replay_move", params({{"id", id}, {"move_num", moveNum}})).json;
    }

    Json::Value aimBatch(int moveNum, std::initializer_list<int> rotations) {
        Json::Value body(Json::objectValue);
        body["pm"]["mn"] = moveNum;
        body["pm"]["mv"] = Json::Value(Json::arrayValue);
        body["pm"]["mv"].append("sb:25:50");
        for (int r : rotations) body["pm"]["mv"].append(r);
        return body;
    }

    // A sound break from the rack, as the live call takes it.
    static Strike breakStrike() {
        std::mt19937_64 random(3);
        EightBallRules::Turn turn;
        for (int i = 0; i < BALL_COUNT; ++i) turn.balls[i] = ShotTable::rack()[i];
        turn.breakShot = true;
        Strike s = ComputerOpponent::choose(turn, false, *CueCatalogue::find(1), 0.0, random).strike;
        s.maxSpin = CueCatalogue::find(1)->maxSpin();
        return s;
    }
    static Json::Value breakShot() {
        Json::Value shot = shotBody(breakStrike(), 1, true);
        shot["remaining_time"] = 8000;
        return shot;
    }
    // The table time the break takes to come to rest on the server's table.
    static std::chrono::milliseconds breakRest() {
        const double seconds = ShotTable::simulate(ShotTable::rack(), breakStrike()).seconds;
        return std::chrono::milliseconds(std::lround(seconds * 1000));
    }

    // A turn starts this long after the shot before it came to rest; the first one after the
    // reveal and the toss as well.
    static constexpr std::chrono::milliseconds ALLOWANCE = 1s;
    static constexpr std::chrono::milliseconds OPENING = LiveMatches::REVEAL_TIME + LiveMatches::TOSS_TIME + ALLOWANCE;

    // The pushed payloads waiting for the player.
    Json::Value pushed(const Player& p) { return poll(p.token, 5).json["messages"]; }

    static bool hasKind(const Json::Value& messages, const std::string& kind) {
        for (const Json::Value& m : messages)
            if (m["i"] == Json::Value(kind)) return true;
        return false;
    }

    std::mutex clockMutex;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point() + 1000h;
    Player a, b;
};

TEST_F(LiveRoutesTest, TheQueuePairsTwoPlayersAndTellsTheOneWhoWaited) {
    Reply queued = call(a, "POST", "/start_live_match_with_random");
    ASSERT_TRUE(queued.json["q"].asBool());
    EXPECT_FALSE(call(a, "GET", "/live_match_start").json["s"].asBool());
    EXPECT_TRUE(current(a)["q"].asBool());

    Reply matched = call(b, "POST", "/start_live_match_with_random");
    ASSERT_EQ(matched.status, 200) << matched.body;
    const Json::Value& m = matched.json;
    const long long id = m["id"].asInt64();
    EXPECT_EQ(m["ms"].asInt(), 2000 + EightBallRules::START_RULE);
    EXPECT_EQ(m["u"].size(), 2u);
    // The device stores the equipped cue from every answer with players.
    EXPECT_EQ(m["cid"].asInt(), 1);
    // The first turn begins once both devices have shown the opponent and the toss.
    EXPECT_EQ(m["tr"].asInt64(), (OPENING + 10s).count());
    EXPECT_EQ(m["tt"].asInt64(), 10000);
    EXPECT_EQ(m["pmt"].asInt64(), 15000);

    Json::Value start = call(a, "GET", "/live_match_start").json;
    EXPECT_EQ(start["t"].asString(), "i");
    EXPECT_EQ(start["i"].asString(), "lp");
    EXPECT_TRUE(start["s"].asBool());
    EXPECT_TRUE(hasKind(pushed(a), "lp"));
    EXPECT_EQ(current(a)["id"].asInt64(), id);
    EXPECT_EQ(current(a)["u"].size(), 2u);
    // Asking again while in a live match answers that match instead of queueing.
    EXPECT_EQ(call(a, "POST", "/start_live_match_with_random").json["id"].asInt64(), id);
}

TEST_F(LiveRoutesTest, AWaitWithoutOpponentEndsAfterTheTimeOut) {
    ASSERT_TRUE(call(a, "POST", "/start_live_match_with_random").json["q"].asBool());
    advance(59s);
    EXPECT_FALSE(call(a, "GET", "/live_match_start").json["s"].asBool());
    advance(2s);
    EXPECT_TRUE(call(a, "GET", "/live_match_start").json["s"].asBool());
    Json::Value none = current(a);
    EXPECT_FALSE(none.isMember("id"));
    EXPECT_FALSE(none.isMember("q"));
    // The one given up on is no opponent for the next.
    EXPECT_TRUE(call(b, "POST", "/start_live_match_with_random").json["q"].asBool());
}

TEST_F(LiveRoutesTest, AimIsRelayedAndAShotIsJudgedFetchedAndAnnounced) {
    Json::Value m = pair();
    const long long id = m["id"].asInt64();
    const Player& mv = mover(m);
    const Player& wt = watcher(m);
    pushed(wt);  // the start payload

    ASSERT_EQ(call(mv, "PUT", "/play_movements/" + std::to_string(id), aimBatch(1, {10, 20})).json,
              Json::Value(Json::objectValue));
    // Pushed to a watcher with a push id, polled by one without.
    Json::Value polled = call(wt, "GET", "/play_movements", params({{"id", id}})).json;
    EXPECT_EQ(polled["i"].asString(), "m");
    EXPECT_EQ(polled["mid"].asString(), std::to_string(id));
    Json::Value batch;
    const std::string text = polled["pm"].asString();
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &batch, nullptr));
    EXPECT_EQ(batch["mn"].asInt(), 1);
    EXPECT_EQ(batch["mv"].size(), 3u);
    EXPECT_EQ(call(wt, "GET", "/play_movements", params({{"id", id}})).json, Json::Value(Json::objectValue));
    EXPECT_TRUE(hasKind(pushed(wt), "m"));
    // The watcher's own batches and shots are refused or dropped.
    EXPECT_EQ(call(wt, "PUT", "/play_movements/" + std::to_string(id), aimBatch(1, {5})).json,
              Json::Value(Json::objectValue));
    EXPECT_EQ(pollMove(wt, id, 0)["i"].asString(), "nm");
    EXPECT_FALSE(pollMove(wt, id, 0).isMember("mn"));

    Json::Value shot = breakShot();
    EXPECT_EQ(call(wt, "PUT", "/play_live_match/" + std::to_string(id), shot).json["error"].asInt(), NOT_YOUR_TURN);
    // The turn-based call would pass the clocks by: a live shot is taken by the live call only.
    Reply bypass = call(mv, "PUT", "/play/" + std::to_string(id), shot);
    EXPECT_EQ(bypass.status, 409);
    EXPECT_EQ(bypass.json["error"].asInt(), ACTION_NOT_ALLOWED);
    advance(OPENING + 2s);
    Reply played = call(mv, "PUT", "/play_live_match/" + std::to_string(id), shot);
    ASSERT_EQ(played.status, 200) << played.body;
    EXPECT_EQ(played.json["lmn"].asInt(), 1);
    EXPECT_EQ(played.json["u"].size(), 2u);
    EXPECT_EQ(played.json["ms"].asInt() / 100, 20);
    // The next turn, whoever has it, starts once the shot has come to rest on the watcher's table
    // and the allowance has passed; the mover's clock was charged for the 2 s of its turn.
    ASSERT_GT(breakRest(), 1s);
    EXPECT_EQ(played.json["tr"].asInt64(), (breakRest() + ALLOWANCE + 10s).count());
    EXPECT_EQ(played.json["pmt"].asInt64(), 13000);

    Json::Value announced = pollMove(wt, id, 0);
    EXPECT_EQ(announced["i"].asString(), "nm");
    EXPECT_EQ(announced["mn"].asInt(), 1);
    EXPECT_FALSE(announced.isMember("id"));
    EXPECT_TRUE(hasKind(pushed(wt), "nm"));
    Json::Value moves = call(wt, "GET", "/live_replay_moves", params({{"id", id}, {"move_num", 1}})).json;
    ASSERT_EQ(moves["mv"].size(), 1u);
    EXPECT_EQ(moves["mv"][0]["ui"].asInt64(), mv.id);
    shot["remaining_time"] = "soon";
    const Player& next = mover(played.json);
    EXPECT_EQ(call(next, "PUT", "/play_live_match/" + std::to_string(id), shot).json["error"].asInt(), SHOT_INVALID);
}

// A shot that comes before its turn began (the computer plays at once) counts from that start:
// the mover's clock is not charged, and the next turn still waits for the shot to be shown.
TEST_F(LiveRoutesTest, AShotBeforeItsTurnBeganCountsFromThatStart) {
    Json::Value m = pair();
    const std::string path = "/play_live_match/" + m["id"].asString();
    advance(1s);
    Reply played = call(mover(m), "PUT", path, breakShot());
    ASSERT_EQ(played.status, 200) << played.body;
    EXPECT_EQ(played.json["pmt"].asInt64(), 15000);
    EXPECT_EQ(played.json["tr"].asInt64(), (OPENING - 1s + breakRest() + ALLOWANCE + 10s).count());
}

TEST_F(LiveRoutesTest, TheServerEndsALateTurnAndThenTheMatchOnItsClock) {
    Json::Value m = pair();
    const long long id = m["id"].asInt64();
    const Player first = mover(m);
    const Player second = watcher(m);
    pushed(second);

    // Within the grace the mover may still play.
    advance(OPENING + 12s);
    EXPECT_EQ(pollMove(second, id, 0)["i"].asString(), "nm");
    advance(2s);
    Json::Value lost = pollMove(second, id, 0);
    EXPECT_EQ(lost["i"].asString(), "lptto");
    Json::Value r = current(second);
    EXPECT_EQ(r["cui"].asInt64(), second.id);
    EXPECT_EQ(r["ft"].asInt(), EightBallRules::TURN_NOT_PLAYED);
    // 14 s were used of the first mover's 15.
    EXPECT_EQ(r["omt"].asInt64(), 1000);

    // The second mover's own device forfeits its turn in time (its turn began after the allowance).
    advance(ALLOWANCE + 9s);
    Reply forfeited = call(second, "PUT", "/auto_forfeit_turn/" + std::to_string(id));
    ASSERT_EQ(forfeited.status, 200) << forfeited.body;
    EXPECT_TRUE(hasKind(pushed(first), "lptto"));
    // The first mover has 1 s left of the clock: that is the whole turn.
    r = current(first);
    EXPECT_EQ(r["tr"].asInt64(), (ALLOWANCE + 1s).count());
    EXPECT_EQ(r["pmt"].asInt64(), 1000);
    EXPECT_EQ(r["omt"].asInt64(), 6000);
    advance(ALLOWANCE + 4001ms);
    Json::Value over = pollMove(second, id, 0);
    EXPECT_EQ(over["i"].asString(), "lpmto");
    EXPECT_EQ(over["id"].asInt64(), id);
    // The mover hears it in the answer to its aim: the winner's id.
    EXPECT_EQ(call(first, "PUT", "/play_movements/" + std::to_string(id), aimBatch(3, {1})).json["id"].asInt64(),
              second.id);
    EXPECT_FALSE(current(first).isMember("id"));
    Json::Value ended = call(first, "GET", "/matches/" + std::to_string(id)).json;
    EXPECT_EQ(ended["ms"].asInt() / 100, 22);
    EXPECT_EQ(ended["wui"].asInt64(), second.id);
}

TEST_F(LiveRoutesTest, AForfeitByTheWatcherEndsTheMatchForTheMoversAim) {
    Json::Value m = pair();
    const long long id = m["id"].asInt64();
    const Player& mv = mover(m);
    const Player& wt = watcher(m);
    pushed(mv);
    // Before any shot: a live match still gets its winner.
    ASSERT_EQ(call(wt, "PUT", "/forfeit/" + std::to_string(id)).status, 200);
    EXPECT_EQ(call(mv, "PUT", "/play_movements/" + std::to_string(id), aimBatch(1, {1})).json["id"].asInt64(), mv.id);
    EXPECT_TRUE(hasKind(pushed(mv), "lpmto"));
    Json::Value ended = call(mv, "GET", "/matches/" + std::to_string(id)).json;
    EXPECT_EQ(ended["ms"].asInt() / 100, 22);
    EXPECT_EQ(ended["wui"].asInt64(), mv.id);
    // A live call on a turn-based match is refused.
    Reply bot = call(mv, "POST", "/start_match_with_bot");
    EXPECT_EQ(call(mv, "GET", "/polling_live_replay_move", params({{"id", bot.json["id"].asInt64()}})).status, 409);
}

// Aim batches are checked as the watcher's device checks them: a batch with one bad sample is
// refused whole, and nothing of it reaches the watcher.
TEST_F(LiveRoutesTest, AimBatchesAreCheckedSampleBySample) {
    Json::Value m = pair();
    const std::string path = "/play_movements/" + m["id"].asString();
    const Player& mv = mover(m);
    const Player& wt = watcher(m);
    pushed(wt);
    struct Case {
        Json::Value sample;
        int status;
    };
    const std::vector<Case> cases = {
        {Json::Value(120), 200},           {Json::Value("sb:-25:50"), 200},   {Json::Value("s:30:-90"), 200},
        {Json::Value("g:-100"), 200},      {Json::Value("g:2"), 200},         {Json::Value("c:5"), 200},
        {Json::Value("zz:whatever"), 200}, {Json::Value(3601), 422},          {Json::Value(1.5), 422},
        {Json::Value("sb:0.25:0.5"), 422}, {Json::Value("b:1:2:3"), 422},     {Json::Value("b:100001:0"), 422},
        {Json::Value("s:101:0"), 422},     {Json::Value("s:-1:0"), 422},      {Json::Value("s:50:361"), 422},
        {Json::Value("g:7"), 422},         {Json::Value("c:0"), 422},         {Json::Value("c:x"), 422},
        {Json::Value(true), 422},          {Json::Value(std::string(200, 'x')), 422},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(compact(c.sample));
        Json::Value body = aimBatch(1, {});
        body["pm"]["mv"].append(c.sample);
        EXPECT_EQ(call(mv, "PUT", path, body).status, c.status);
        advance(400ms);
    }
    int relayed = 0;
    for (const Json::Value& message : pushed(wt)) relayed += message["i"] == Json::Value("m") ? 1 : 0;
    EXPECT_LE(relayed, 1);  // the latest of the good ones, if any is still waiting
}

// The mover's aim is limited per second and per turn, and of the batches the watcher has not
// fetched yet only the latest is kept.
TEST_F(LiveRoutesTest, TheAimStreamIsLimitedAndOnlyTheLatestBatchWaits) {
    stop();
    settings.match.liveTurnTime = 60s;
    settings.match.liveMatchClock = 120s;
    start();
    a = guest();
    b = guest();
    Json::Value m = pair();
    const std::string path = "/play_movements/" + m["id"].asString();
    const Player& mv = mover(m);
    const Player& wt = watcher(m);
    pushed(wt);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call(mv, "PUT", path, aimBatch(1, {i})).status, 200);
    Reply flooded = call(mv, "PUT", path, aimBatch(1, {3}));
    EXPECT_EQ(flooded.status, 429);
    EXPECT_EQ(flooded.json["error"].asInt(), SERVER_BUSY);
    advance(1s);
    EXPECT_EQ(call(mv, "PUT", path, aimBatch(1, {4})).status, 200);

    // One aim payload waits for the watcher: the latest.
    Json::Value messages = pushed(wt);
    ASSERT_EQ(messages.size(), 1u);
    Json::Value batch;
    const std::string text = messages[0]["pm"].asString();
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &batch, nullptr));
    EXPECT_EQ(batch["mv"][1].asInt(), 4);

    // Within the turn: 60 batches at most, however slowly they come.
    int accepted = 4;
    for (; accepted < 70; ++accepted) {
        advance(400ms);
        if (call(mv, "PUT", path, aimBatch(1, {accepted})).status != 200) break;
    }
    EXPECT_EQ(accepted, 60);
}

// Where the turn stood and both players' clocks are kept with the match: a restarted server goes
// on with them instead of starting the turn afresh.
TEST_F(LiveRoutesTest, TheTurnAndBothClocksSurviveARestart) {
    Json::Value m = pair();
    const long long id = m["id"].asInt64();
    const Player first = mover(m);
    const Player second = watcher(m);
    // The first mover lets the turn run out (14 s of 15 used); the second's turn is yet to begin
    // when the server restarts.
    advance(OPENING + 14s);
    ASSERT_EQ(pollMove(second, id, 0)["i"].asString(), "lptto");
    stop();
    start();
    Json::Value r = current(second);
    ASSERT_EQ(r["id"].asInt64(), id);
    EXPECT_EQ(r["cui"].asInt64(), second.id);
    EXPECT_EQ(r["tr"].asInt64(), (ALLOWANCE + 10s).count());
    // The clocks as the turn found them: the device counts the turn from its start.
    EXPECT_EQ(r["pmt"].asInt64(), 15000);
    EXPECT_EQ(r["omt"].asInt64(), 1000);
    // The deadline holds too: past it and its grace the server ends the turn.
    advance(ALLOWANCE + 13001ms);
    EXPECT_EQ(pollMove(first, id, 0)["i"].asString(), "lptto");
}

// A live shot and the turn it starts are one transaction: a shot whose turn cannot be stored is
// not kept either, so a restart never finds the match a move ahead of its clocks.
TEST_F(LiveRoutesTest, AShotIsKeptOnlyWithTheTurnItStarts) {
    Json::Value m = pair();
    const std::string path = "/play_live_match/" + m["id"].asString();
    const Player& first = mover(m);
    execOnFile("CREATE TRIGGER stopped_before_the_turn BEFORE UPDATE ON live_turns "
               "BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
    advance(OPENING + 2s);
    EXPECT_EQ(call(first, "PUT", path, breakShot()).status, 500);
    EXPECT_EQ(current(first)["lmn"].asInt(), 0) << "the shot was not kept";

    execOnFile("DROP TRIGGER stopped_before_the_turn;");
    Reply played = call(first, "PUT", path, breakShot());
    ASSERT_EQ(played.status, 200) << played.body;
    EXPECT_EQ(played.json["lmn"].asInt(), 1);
    stop();
    start();
    const Json::Value after = current(first);
    EXPECT_EQ(after["lmn"].asInt(), 1);
    EXPECT_EQ(after["tr"].asInt64(), (breakRest() + ALLOWANCE + 10s).count()) << "the turn the shot started, restored";
}

}  // namespace
}  // namespace server
