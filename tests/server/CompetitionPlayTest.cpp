// A run of a timed event played on the server's table: each strike is simulated there from the
// run's own balls, the run's time is the server's clock from the entry to the last shot whatever
// the device says, the run ends when no object ball is left with its statistics and the player's
// best kept, a potted cue ball comes back to the head, and shots the run cannot take (another
// player's run, a finished or given-up run, an ended event, a strike out of range) are refused
// without changing it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "server/CompetitionStore.h"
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

    std::atomic<long long> nowMs{1700000000000};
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

    nowMs += 3000;
    const double force = 900;
    Reply one = play(shot(runId, balls, potting(balls, 1, force), force, 1));
    ASSERT_EQ(one.status, 200) << one.body;
    balls = ballsOf(one.json);
    EXPECT_TRUE(isOffTable(balls[1]));
    EXPECT_FALSE(isOffTable(balls[0])) << "a potted cue ball comes back";
    EXPECT_EQ(one.json["cs"], 7000);

    nowMs += 5000;
    Reply last = play(shot(runId, balls, potting(balls, 2, force), force, 2));
    ASSERT_EQ(last.status, 200) << last.body;
    EXPECT_EQ(last.json["ms"], 5150) << "the finished run's state";
    EXPECT_EQ(last.json["cs"], 12000) << "entry to the last shot, on the server's clock";
    EXPECT_EQ(last.json["r"], 1);
    EXPECT_EQ(last.json["st"], 3);
    EXPECT_EQ(last.json["bc"], 2);
    EXPECT_EQ(last.json["a"], "67%") << "two of three shots potted";
    EXPECT_EQ(last.json["as"], 4000);
    EXPECT_EQ(last.json["ib"], true);

    Reply after = play(shot(runId, ballsOf(last.json), 0, 500, 0));
    EXPECT_EQ(after.status, 409) << "a finished run takes no shot";
    EXPECT_EQ(after.json["error"], ACTION_NOT_ALLOWED);
    Json::Value listed = callAs(me, "GET", "/mini_game_competitions").json["c"][0];
    EXPECT_EQ(listed["s"], 12000);
    EXPECT_EQ(listed["r"], 1);
    EXPECT_TRUE(listed["mid"].isNull());

    // A slower second run, whatever small time the device claims, is no personal best.
    Reply again = enter(me);  // the second entry, paid in coins without a video
    ASSERT_EQ(again.status, 200) << again.body;
    const long long secondRun = again.json["id"].asInt64();
    balls = ballsOf(again.json);
    nowMs += 9000;
    balls = ballsOf(play(shot(secondRun, balls, potting(balls, 1, force), force, 1)).json);
    nowMs += 9000;
    Reply slow = play(shot(secondRun, balls, potting(balls, 2, force), force, 1));
    ASSERT_EQ(slow.status, 200) << slow.body;
    EXPECT_EQ(slow.json["cs"], 18000);
    EXPECT_EQ(slow.json["ib"], false);
    EXPECT_EQ(slow.json["a"], "100%");
    EXPECT_EQ(slow.json["r"], 1);
    EXPECT_EQ(callAs(me, "GET", "/mini_game_competitions").json["c"][0]["s"], 12000) << "the best stands";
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

}  // namespace
}  // namespace server
