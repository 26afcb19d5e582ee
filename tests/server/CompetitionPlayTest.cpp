// A run of a timed event played on the server's table: each strike is simulated there from the
// run's own balls, the run's time is the server's clock from the entry to the last shot whatever
// the device says, the run ends when no object ball is left with its statistics and the player's
// best kept, a potted cue ball comes back to the head, and shots the run cannot take (another
// player's run, a finished or given-up run, an ended event, a strike out of range) are refused
// without changing it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "server/CompetitionStore.h"
#include "server/CueCatalogue.h"
#include "server/ErrorCode.h"
#include "server/ShotTable.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

constexpr double PI = 3.14159265358979323846;
const TablePoint CUE_SPOT{1100, 600};

// A spot `distance` table units from the pocket's centre towards the table's middle.
TablePoint nearPocket(const pool::Pocket& pocket, double distance) {
    const double dx = CUE_SPOT.x - pocket.x, dy = CUE_SPOT.y - pocket.y;
    const double length = std::hypot(dx, dy);
    return {pocket.x + dx / length * distance, pocket.y + dy / length * distance};
}

class CompetitionPlayTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stop();
        const std::vector<pool::Pocket>& pockets = ShotTable::config().pockets;
        ASSERT_GE(pockets.size(), 4u);
        // Two balls that a straight shot from the cue ball's spot sends into a corner pocket each.
        first = nearPocket(pockets[0], 220);
        second = nearPocket(pockets[2], 220);
        settings.competitionBalls = {{0, CUE_SPOT.x, CUE_SPOT.y}, {1, first.x, first.y}, {2, second.x, second.y}};
        settings.wallClock = [this] { return nowMs.load() / 1000; };
        settings.wallClockMs = [this] { return nowMs.load(); };
        start();
        me = guest();
        eventId = callAs(me, "GET", "/mini_game_competitions").json["c"][0]["id"].asInt64();
    }

    Reply enter(const Player& p, bool watched = false) {
        Json::Value body;
        body["id"] = Json::Int64(eventId);
        if (watched) body["has_watched_video"] = true;
        return callAs(p, "POST", "/mini_game_competitions/enter", body);
    }
    static BallLayout ballsOf(const Json::Value& run) {
        BallLayout balls;
        for (Json::ArrayIndex i = 0; i < run["bp"].size() && i < BALL_COUNT; ++i)
            balls[i] = {run["bp"][i]["x"].asDouble(), run["bp"][i]["y"].asDouble()};
        return balls;
    }
    // The eleven members of a shot at that direction (degrees) and strength, the device's score beside.
    static Json::Value shot(long long runId, const BallLayout& balls, double degrees, double force, int score) {
        Json::Value body;
        body["id"] = Json::Int64(runId);
        body["cue_id"] = 1;
        body["force_x"] = force * std::cos(degrees * PI / 180);
        body["force_y"] = force * std::sin(degrees * PI / 180);
        body["cue_angle"] = 0.0;
        body["spin_radius"] = 0.0;
        body["spin_angle"] = 0.0;
        body["cue_x"] = balls[0].x;
        body["cue_y"] = balls[0].y;
        body["guideline_type"] = -100;
        body["score"] = score;
        return body;
    }
    static double towards(const TablePoint& from, const TablePoint& to) {
        return std::atan2(to.y - from.y, to.x - from.x) * 180 / PI;
    }
    Reply play(const Json::Value& body, const Player* as = nullptr) {
        return callAs(as ? *as : me, "POST", "/mini_game_competitions/play", body);
    }
    // A direction near the straight line at the ball that the server's own table pots it with.
    static double potting(const BallLayout& balls, int number, double force) {
        const double straight = towards(balls[0], balls[static_cast<size_t>(number)]);
        for (double off = 0; off < 3; off += 0.1)
            for (double sign : {1.0, -1.0}) {
                Strike s;
                const double a = (straight + sign * off) * PI / 180;
                s.forceX = force * std::cos(a);
                s.forceY = force * std::sin(a);
                s.cueBall = balls[0];
                s.maxSpin = 0;
                const ShotResult r = ShotTable::simulate(balls, s);
                if (isOffTable(r.balls[static_cast<size_t>(number)])) return straight + sign * off;
            }
        ADD_FAILURE() << "no strike pots ball " << number;
        return straight;
    }

    // The table time in milliseconds that the server's table takes to bring that shot to rest.
    static long long restMs(const Json::Value& body, const BallLayout& balls) {
        Strike s;
        s.forceX = body["force_x"].asDouble();
        s.forceY = body["force_y"].asDouble();
        s.maxSpin = CueCatalogue::find(1)->maxSpin();
        s.cueBall = balls[0];
        return std::llround(ShotTable::simulate(balls, s).seconds * 1000);
    }
    // Plays the shot and gives the balls it left.
    BallLayout played(const Player& p, const Json::Value& body) {
        Reply r = play(body, &p);
        EXPECT_EQ(r.status, 200) << r.body;
        last = r.json;
        return ballsOf(r.json);
    }

    std::atomic<long long> nowMs{1700000000000};
    Json::Value last;
    Player me;
    long long eventId = 0;
    TablePoint first, second;
};

TEST_F(CompetitionPlayTest, TheServerPlaysTheRunToItsClearTimeAndKeepsTheBest) {
    Reply entered = enter(me);
    ASSERT_EQ(entered.status, 200) << entered.body;
    const long long runId = entered.json["id"].asInt64();
    BallLayout balls = ballsOf(entered.json);
    ASSERT_EQ(balls[1], first);

    // A soft shot away from both balls: nothing potted, the clock the server's (the device's
    // "score" claims a tenth of a second).
    nowMs += 4000;
    Reply missed = play(shot(runId, balls, towards(balls[0], first) + 180, 400, 100));
    ASSERT_EQ(missed.status, 200) << missed.body;
    EXPECT_EQ(missed.json["ms"], 5051);
    EXPECT_EQ(missed.json["cs"], 4000);
    EXPECT_FALSE(missed.json.isMember("r")) << "the run goes on";
    EXPECT_NE(ballsOf(missed.json)[0], balls[0]) << "the cue ball moved on the server's table";
    balls = ballsOf(missed.json);

    nowMs += 10000;
    const double force = 900;
    Reply one = play(shot(runId, balls, potting(balls, 1, force), force, 1));
    ASSERT_EQ(one.status, 200) << one.body;
    balls = ballsOf(one.json);
    EXPECT_TRUE(isOffTable(balls[1]));
    EXPECT_FALSE(isOffTable(balls[0])) << "a potted cue ball comes back";
    EXPECT_EQ(one.json["cs"], 14000);

    nowMs += 12000;
    Reply last = play(shot(runId, balls, potting(balls, 2, force), force, 2));
    ASSERT_EQ(last.status, 200) << last.body;
    EXPECT_EQ(last.json["ms"], 5150) << "the finished run's state";
    EXPECT_EQ(last.json["cs"], 26000) << "entry to the last shot, on the server's clock";
    EXPECT_EQ(last.json["r"], 1);
    EXPECT_EQ(last.json["st"], 3);
    EXPECT_EQ(last.json["bc"], 2);
    EXPECT_EQ(last.json["a"], "67%") << "two of three shots potted";
    EXPECT_EQ(last.json["as"], 8666);
    EXPECT_EQ(last.json["ib"], true);

    Reply after = play(shot(runId, ballsOf(last.json), 0, 500, 0));
    EXPECT_EQ(after.status, 409) << "a finished run takes no shot";
    EXPECT_EQ(after.json["error"], ACTION_NOT_ALLOWED);
    Json::Value listed = callAs(me, "GET", "/mini_game_competitions").json["c"][0];
    EXPECT_EQ(listed["s"], 26000);
    EXPECT_EQ(listed["r"], 1);
    EXPECT_TRUE(listed["mid"].isNull());

    // A slower second run, whatever small time the device claims, is no personal best.
    Reply again = enter(me);  // the second entry, paid in coins without a video
    ASSERT_EQ(again.status, 200) << again.body;
    const long long secondRun = again.json["id"].asInt64();
    balls = ballsOf(again.json);
    nowMs += 15000;
    balls = ballsOf(play(shot(secondRun, balls, potting(balls, 1, force), force, 1)).json);
    nowMs += 15000;
    Reply slow = play(shot(secondRun, balls, potting(balls, 2, force), force, 1));
    ASSERT_EQ(slow.status, 200) << slow.body;
    EXPECT_EQ(slow.json["cs"], 30000);
    EXPECT_EQ(slow.json["ib"], false);
    EXPECT_EQ(slow.json["a"], "100%");
    EXPECT_EQ(slow.json["r"], 1);
    EXPECT_EQ(callAs(me, "GET", "/mini_game_competitions").json["c"][0]["s"], 26000) << "the best stands";
}

TEST_F(CompetitionPlayTest, ShotsTheRunCannotTakeAreRefusedAndAGivenUpRunEnds) {
    Reply entered = enter(me);
    ASSERT_EQ(entered.status, 200) << entered.body;
    const long long runId = entered.json["id"].asInt64();
    const BallLayout balls = ballsOf(entered.json);
    const Player other = guest();

    struct Case {
        const char* what;
        Json::Value body;
        const Player* as;
        int status, error;
    };
    Json::Value noForce = shot(runId, balls, 0, 0, 0);
    Json::Value tooStrong = shot(runId, balls, 0, 1e7, 0);
    Json::Value unowned = shot(runId, balls, 0, 500, 0);
    unowned["cue_id"] = 9999;
    Json::Value noId = shot(runId, balls, 0, 500, 0);
    noId["id"] = "run";
    const Case cases[] = {
        {"another player's run", shot(runId, balls, 0, 500, 0), &other, 404, MATCH_NOT_FOUND},
        {"no run id", noId, nullptr, 404, MATCH_NOT_FOUND},
        {"no force", noForce, nullptr, 422, SHOT_INVALID},
        {"beyond the cue", tooStrong, nullptr, 422, SHOT_INVALID},
        {"a cue not owned", unowned, nullptr, 422, CUE_NOT_OWNED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply r = play(c.body, c.as);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(r.json["error"], c.error);
    }
    EXPECT_EQ(ballsOf(enter(me).json), balls) << "nothing of the run changed";

    // Straight into a side pocket: the cue ball comes back to the head of the table, in line with
    // where it started.
    const pool::Pocket* side = nullptr;
    for (const pool::Pocket& p : ShotTable::config().pockets)
        if (std::fabs(p.x - CUE_SPOT.x) < 100) side = &p;
    ASSERT_NE(side, nullptr);
    Reply scratched = play(shot(runId, balls, towards(balls[0], {side->x, side->y}), 700, 0));
    ASSERT_EQ(scratched.status, 200) << scratched.body;
    const TablePoint back = ballsOf(scratched.json)[0];
    EXPECT_LE(back.x, ShotTable::config().breaking_area_2);
    EXPECT_EQ(back.y, CUE_SPOT.y);
    EXPECT_NEAR(ballsOf(scratched.json)[1].x, first.x, 1e-6) << "the other balls stay";

    // Given up by the match call's forfeit: the run takes no more shots and the next entry is a new run.
    Reply notMine = callAs(other, "PUT", "/forfeit/" + std::to_string(runId));
    EXPECT_EQ(notMine.status, 404);
    Reply forfeited = callAs(me, "PUT", "/forfeit/" + std::to_string(runId));
    ASSERT_EQ(forfeited.status, 200) << forfeited.body;
    EXPECT_TRUE(forfeited.json["m"].isArray()) << "the match list answer";
    Reply late = play(shot(runId, balls, 0, 500, 0));
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.json["error"], ACTION_NOT_ALLOWED);
    Json::Value listed = callAs(me, "GET", "/mini_game_competitions").json["c"][0];
    EXPECT_TRUE(listed["mid"].isNull());
    EXPECT_TRUE(listed["s"].isNull()) << "no time for a run given up";
    Reply next = enter(me);
    ASSERT_EQ(next.status, 200) << next.body;
    EXPECT_NE(next.json["id"].asInt64(), runId);

    // Once the event has ended the run in progress takes no shot.
    {
        Database database(settings.databasePath);
        EXPECT_TRUE(CompetitionStore(database).endNow(eventId, nowMs / 1000));
    }
    Reply ended = play(shot(next.json["id"].asInt64(), ballsOf(next.json), 0, 500, 0));
    EXPECT_EQ(ended.status, 409);
    EXPECT_EQ(ended.json["error"], COMPETITION_ENDED);
}

// A run takes at least the table time its shots take to rest: a script that sends its shots back
// to back ranks behind a player who watched each shot come to rest and cleared in fewer shots.
TEST_F(CompetitionPlayTest, ShotsSentBackToBackTakeTheirTableTime) {
    const double force = 900;
    // The player who waits for each rest.
    const long long honestRun = enter(me).json["id"].asInt64();
    BallLayout balls = ballsOf(enter(me).json);
    long long honestMs = 0;
    for (int ball : {1, 2}) {
        const Json::Value body = shot(honestRun, balls, potting(balls, ball, force), force, 0);
        const long long rest = restMs(body, balls);
        honestMs += rest;
        balls = played(me, body);
        nowMs += rest;
    }
    ASSERT_EQ(last["ms"], 5150);
    EXPECT_EQ(last["cs"].asInt64(), honestMs) << "the shots' table time, the last one's rest included";

    // The script: a miss, then both pots, each sent the moment the answer came.
    const Player script = guest();
    Reply entered = enter(script);
    const long long scriptRun = entered.json["id"].asInt64();
    balls = ballsOf(entered.json);
    long long scriptMs = 0;
    const Json::Value miss = shot(scriptRun, balls, towards(balls[0], first) + 180, 400, 0);
    scriptMs += restMs(miss, balls);
    balls = played(script, miss);
    EXPECT_EQ(last["cs"], 0) << "a run in progress shows the time since its entry";
    for (int ball : {1, 2}) {
        const Json::Value body = shot(scriptRun, balls, potting(balls, ball, force), force, 0);
        scriptMs += restMs(body, balls);
        balls = played(script, body);
    }
    ASSERT_EQ(last["ms"], 5150);
    EXPECT_EQ(last["cs"].asInt64(), scriptMs) << "no time passed on the clock: the table time counts";
    EXPECT_GT(scriptMs, honestMs);
    EXPECT_EQ(last["r"], 2);
    EXPECT_EQ(callAs(me, "GET", "/mini_game_competitions").json["c"][0]["r"], 1);
}

// A shot names the spot it was struck from: copies of it, sent at once or later, are played once,
// and a shot from a spot where the run's cue ball is not is refused without playing.
TEST_F(CompetitionPlayTest, CopiesOfAShotArePlayedOnce) {
    Reply entered = enter(me);
    const long long runId = entered.json["id"].asInt64();
    const BallLayout start = ballsOf(entered.json);
    const Json::Value body = shot(runId, start, towards(start[0], first) + 90, 300, 0);

    Json::Value elsewhere = body;
    elsewhere["cue_x"] = start[0].x + 1;
    Reply moved = play(elsewhere);
    EXPECT_EQ(moved.status, 409) << moved.body;
    EXPECT_EQ(moved.json["error"], SHOT_OUT_OF_DATE);
    Json::Value unnamed = body;
    unnamed.removeMember("cue_y");
    EXPECT_EQ(play(unnamed).status, 422);
    EXPECT_EQ(ballsOf(enter(me).json), start) << "nothing was played";

    constexpr int COPIES = 20;
    std::vector<int> statuses(COPIES);
    std::vector<std::thread> senders;
    for (int i = 0; i < COPIES; ++i)
        senders.emplace_back([&, i] { statuses[static_cast<size_t>(i)] = play(body).status; });
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), COPIES - 1);
    Strike strike;
    strike.forceX = body["force_x"].asDouble();
    strike.forceY = body["force_y"].asDouble();
    strike.maxSpin = CueCatalogue::find(1)->maxSpin();
    strike.cueBall = start[0];
    const BallLayout once = ShotTable::simulate(start, strike).balls;
    ASSERT_FALSE(isOffTable(once[0])) << "a shot that keeps the cue ball on the table";
    EXPECT_EQ(ballsOf(enter(me).json), once) << "the layout of one shot";
    Reply late = play(body);
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.json["error"], SHOT_OUT_OF_DATE);
}

}  // namespace
}  // namespace server
