// The ticket mini games over loopback: the configuration with the player's tickets and ticket
// states, the skill shot judged on the server's own table (the prize paid where the same shot
// stops, nothing without the right cushion), tickets spent free first and refused when none is
// left, and the free-ticket clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include "physics/ReboundTable.h"
#include "server/CueCatalogue.h"
#include "server/ErrorCode.h"
#include "server/ShotTable.h"
#include "server/PrizeWheel.h"
#include "server/SkillShot.h"
#include "physics/WheelSectors.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

// Fixture for the mini game routes: each test talks to a server restarted with a settable clock
// and a one-day free-ticket period, as a freshly made guest. Expected results come from calling
// SkillShot and PrizeWheel directly in the test and comparing them with what the routes answer.
class MiniGameRoutesTest : public ServerFixture {
protected:
    static constexpr int DAY = 24 * 3600;

    void SetUp() override {
        ServerFixture::SetUp();
        // The server is stopped while the settings change and started again with them. The guest
        // has to be made afterwards, on the server the test will talk to.
        stop();
        // The clock is read through the fixture at each call, so adding to now moves the server's
        // time without a restart. Between such additions time stands still, which lets tests
        // expect exact remaining seconds.
        settings.wallClock = [this] { return now.load(); };
        settings.freeTicketSeconds = DAY;
        start();
        me = guest();
    }

    Json::Value config(int type = 0) {
        Reply r = callAs(me, "GET", "/mini_game_config", body("type", type));
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json;
    }
    static Json::Value body(const char* key, int value) {
        Json::Value b(Json::objectValue);
        b[key] = value;
        return b;
    }
    // A well-formed strike without spin. Tests for bad input start from it and change a single
    // field, so that the refusal can only come from that field.
    static Json::Value shot(double forceX, double forceY, int cue = 1) {
        Json::Value b(Json::objectValue);
        b["cue_id"] = cue;
        b["force_x"] = forceX;
        b["force_y"] = forceY;
        b["cue_angle"] = 0.0;
        b["spin_radius"] = 0.0;
        b["spin_angle"] = 0.0;
        b["guideline_type"] = -100;
        return b;
    }
    Reply play(const Json::Value& strike) { return callAs(me, "POST", "/play_rebound", strike); }
    // Sets the count of bought shot tickets rather than adding to it. A player who already has a
    // row keeps the wheel count, while a new row starts it at 0. The free ticket is tracked apart
    // from this table, so giveTickets(1) allows two shots in all.
    void giveTickets(int count) {
        execOnFile("INSERT INTO tickets (user_id, rebound_shot, wheel) VALUES (" + std::to_string(me.id) + ", " +
                   std::to_string(count) + ", 0) ON CONFLICT(user_id) DO UPDATE SET rebound_shot = " +
                   std::to_string(count));
    }
    // Builds the same strike as shot() for a direct SkillShot::play call. The two must stay in
    // step, cue 1 included, or the expected result would belong to a different shot than the one
    // sent.
    static Strike strikeOf(double forceX, double forceY) {
        Strike s;
        s.forceX = forceX;
        s.forceY = forceY;
        s.maxSpin = CueCatalogue::find(1)->maxSpin();
        s.cueBall = SkillShot::cueBall();
        return s;
    }

    // The counterpart of giveTickets for the wheel: it sets the wheel count and leaves an existing
    // shot count alone.
    void giveWheelSpins(int count) {
        execOnFile("INSERT INTO tickets (user_id, rebound_shot, wheel) VALUES (" + std::to_string(me.id) + ", 0, " +
                   std::to_string(count) + ") ON CONFLICT(user_id) DO UPDATE SET wheel = " + std::to_string(count));
    }
    // An id of 0 stands for the player's own. Another id changes only the body, as the call is
    // still made with this player's token.
    Reply spinWheel(long long displacement, long long pos, long long id = 0) {
        Json::Value b(Json::objectValue);
        b["displacement"] = static_cast<Json::Int64>(displacement);
        b["pos"] = static_cast<Json::Int64>(pos);
        b["id"] = static_cast<Json::Int64>(id ? id : me.id);
        return callAs(me, "POST", "/spin_wheel", b);
    }

    // A force of the plain cue whose shot pays no ticket back, so that only the shot's own ticket
    // changes the counts.
    static double forceWithoutTicketPrize() {
        const double full = CueCatalogue::find(1)->maxForce();
        for (double fraction : {0.5, 0.6, 0.7, 0.8, 0.9, 0.4}) {
            // Reward type 3 is the one that pays tickets. A shot with no prize at all serves just
            // as well.
            const std::optional<MiniGamePrize> prize = SkillShot::prizeOf(SkillShot::play(strikeOf(full * fraction, 0)));
            if (!prize || prize->rewardType != 3) return full * fraction;
        }
        // ADD_FAILURE records the failure and carries on, which a function returning a value
        // needs: FAIL() would return without one.
        ADD_FAILURE() << "every force pays a ticket";
        return full;
    }

    // Seconds on the server's clock. It is atomic because the server reads it while serving
    // requests and the test changes it.
    std::atomic<long long> now{1700000000};
    Player me;
};

TEST_F(MiniGameRoutesTest, TheConfigurationListsTicketsStatesPrizesAndTheTable) {
    const Json::Value c = config();
    ASSERT_EQ(c["t"].size(), 2u) << c;
    // Index 0 counts the shot's tickets and index 1 the wheel's. The "tk" array of the play
    // answers uses the same order.
    EXPECT_EQ(c["t"][0], 0);
    EXPECT_EQ(c["t"][1], 0);
    // The ticket state is 0 while the free ticket is there, 1 when only bought tickets remain and
    // 2 when none is left.
    EXPECT_EQ(c["rft"], 0) << "a new player's free ticket is there";
    EXPECT_EQ(c["wft"], 0);
    ASSERT_EQ(c["c"].size(), SkillShot::prizes().size());
    EXPECT_EQ(c["c"][0]["id"], SkillShot::prizes()[0].id);
    EXPECT_EQ(c["c"][0]["v"][0], SkillShot::prizes()[0].values[0]);
    EXPECT_LT(c["id"].asInt(), 0) << "never the id of a real match";
    ASSERT_EQ(c["bp"].size(), 1u);
    // The position is read as text and parsed back, so the text has to carry enough digits to give
    // nearly the same double.
    EXPECT_DOUBLE_EQ(std::stod(c["bp"][0]["x"].asString()), pool::ReboundTable::CUE_BALL_X);
    EXPECT_DOUBLE_EQ(std::stod(c["bp"][0]["y"].asString()), pool::ReboundTable::CUE_BALL_Y);
    const Json::Value wheel = config(1);
    ASSERT_EQ(wheel["c"].size(), 12u) << "one prize per sector";
    for (Json::ArrayIndex i = 0; i < 12; ++i) EXPECT_EQ(wheel["c"][i]["id"], static_cast<int>(i));
    EXPECT_FALSE(wheel.isMember("bp"));

    for (const char* type : {"2", "-1", "x"}) {
        httplib::Params params{{"auth_token", me.token}, {"type", type}};
        EXPECT_EQ(get("/mini_game_config", params).status, 400) << type;
    }
    // The type is valid here, so the refusal is due to the missing token alone.
    EXPECT_EQ(get("/mini_game_config", {{"type", "0"}}).status, 401);
}

// The server plays each strike itself: the answer's prize is the one of where its own table
// stops the cue ball, and the bank pays exactly that prize.
TEST_F(MiniGameRoutesTest, TheServerJudgesEachShotOnItsOwnTableAndPaysThePrize) {
    const double full = CueCatalogue::find(1)->maxForce();
    // More than the six shots need, so no shot in the loop can be refused for want of a ticket.
    giveTickets(20);
    int prizes = 0, missed = 0;
    for (double fraction : {0.05, 0.3, 0.5, 0.7, 0.9, 1.0}) {
        SCOPED_TRACE(fraction);
        const SkillShotResult expected = SkillShot::play(strikeOf(full * fraction, 0));
        const Json::Value before = get("/config_updates_all", {{"auth_token", me.token}}).json;
        Reply r = play(shot(full * fraction, 0));
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json["r"].asInt(), SkillShot::resultIdOf(expected));
        const std::optional<MiniGamePrize> prize = SkillShot::prizeOf(expected);
        missed += !expected.reachedRightEdge;
        prizes += prize.has_value();
        // Reward type 0 is paid into the first entry of "cr". With another reward type, or no
        // prize, the whole array must stay as it was.
        if (prize && prize->rewardType == 0)
            EXPECT_EQ(r.json["cr"][0].asInt(), before["cr"][0].asInt() + prize->values[0]);
        else
            EXPECT_EQ(r.json["cr"], before["cr"]);
        // Reading the balance again shows that the answer reported what was really stored.
        EXPECT_EQ(get("/config_updates_all", {{"auth_token", me.token}}).json["cr"], r.json["cr"]);
        EXPECT_EQ(r.json["tk"].size(), 2u);
        EXPECT_TRUE(r.json.isMember("bt"));
    }
    EXPECT_GE(missed, 1) << "the softest shot stops short of the right cushion";
    EXPECT_GE(prizes, 2);
    EXPECT_EQ(SkillShot::resultIdOf(SkillShot::play(strikeOf(full * 0.05, 0))), SkillShot::MISSED_RIGHT_EDGE);
}

TEST_F(MiniGameRoutesTest, TheFreeTicketGoesFirstThenBoughtOnesThenTheShotIsRefused) {
    // A shot that won tickets would raise the counts checked below and hide which ticket was
    // spent.
    const double force = forceWithoutTicketPrize();
    giveTickets(1);
    Reply first = play(shot(force, 0));
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json["tk"][0], 1) << "the free ticket went first";
    EXPECT_EQ(first.json["rft"], 1);
    EXPECT_EQ(first.json["t"], DAY) << "the next free ticket comes a day later";

    Reply second = play(shot(force, 0));
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.json["tk"][0], 0);
    EXPECT_EQ(second.json["rft"], 2);

    // Taken after the second shot, so that a prize from that shot is not mistaken for one from the
    // refused shot.
    const Json::Value before = get("/config_updates_all", {{"auth_token", me.token}}).json;
    Reply refused = play(shot(force, 0));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json["error"], NO_TICKET_LEFT);
    EXPECT_EQ(refused.json["tk"][0], 0) << "the real counts come with the refusal";
    EXPECT_EQ(refused.json["rft"], 2);
    EXPECT_EQ(get("/config_updates_all", {{"auth_token", me.token}}).json["cr"], before["cr"]) << "nothing paid";
    EXPECT_EQ(config()["rft"], 2);
}

TEST_F(MiniGameRoutesTest, TheFreeTicketClockComesRoundAfterADay) {
    ASSERT_EQ(play(shot(CueCatalogue::find(1)->maxForce() * 0.5, 0)).status, 200);
    auto available = [this] {
        return callAs(me, "GET", "/is_free_ticket_available", body("type", 0)).json["a"];
    };
    EXPECT_EQ(available(), false);
    EXPECT_EQ(callAs(me, "GET", "/is_free_ticket_available", body("type", 1)).json["a"], true)
        << "each game has its own clock";
    // The boundary is exact: one second short of a day the ticket is still missing, and at the
    // full day it is back.
    now += DAY - 1;
    EXPECT_EQ(available(), false);
    now += 1;
    EXPECT_EQ(available(), true);
    EXPECT_EQ(config()["rft"], 0);
    EXPECT_EQ(callAs(me, "GET", "/is_free_ticket_available", body("type", 5)).status, 400);
}

// The match list's "hft" lights the main menu's badge while some game's free ticket is there.
TEST_F(MiniGameRoutesTest, TheMatchListSaysWhileAFreeTicketIsThere) {
    auto hasFree = [this] { return callAs(me, "GET", "/matches").json["hft"]; };
    EXPECT_EQ(hasFree(), true) << "a new player's free tickets";
    ASSERT_EQ(play(shot(CueCatalogue::find(1)->maxForce() * 0.5, 0)).status, 200);
    EXPECT_EQ(hasFree(), true) << "the wheel's is still there";
    // Marks the wheel's free ticket as used without spinning, game 1 being the wheel. Both clocks
    // now start at the same moment, so a single day brings both tickets back.
    execOnFile("INSERT OR REPLACE INTO free_tickets (user_id, game, used_at) VALUES (" + std::to_string(me.id) +
               ", 1, " + std::to_string(now.load()) + ")");
    EXPECT_EQ(hasFree(), false);
    now += DAY;
    EXPECT_EQ(hasFree(), true);
}

TEST_F(MiniGameRoutesTest, ShotsTheTableCannotTakeAreRefusedAndSpendNothing) {
    const double full = CueCatalogue::find(1)->maxForce();
    Json::Value noForce = shot(full, 0);
    noForce.removeMember("force_x");
    Json::Value spin = shot(full / 2, 0);
    spin["spin_radius"] = 3.0;
    const struct {
        const char* name;
        Json::Value body;
        int status;
    } cases[] = {
        {"no force", noForce, 422},
        {"too strong", shot(full * 2, 0), 422},
        {"no force at all", shot(0, 0), 422},
        {"spin beyond the ball", spin, 422},
        {"a cue not owned", shot(full / 2, 0, 9), 422},
        {"a cue that does not exist", shot(full / 2, 0, 999), 422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.body).status, c.status);
    }
    // The player has no bought tickets, so had any refused strike spent the free one, the state
    // would be 2 instead of 0.
    EXPECT_EQ(config()["rft"], 0) << "the free ticket is still there";
}

// The wheel is the server's: it starts at 0 with each configuration, draws the sector itself,
// answers the turn that stops on it nearest the asked one and in its direction, pays that sector,
// and refuses a spin that names another player or a position it does not hold.
TEST_F(MiniGameRoutesTest, TheWheelTurnsOnTheServerAndPaysItsSector) {
    // Fetching the wheel's configuration puts the wheel at 0, which is why the first spin may name
    // position 0.
    config(1);
    giveWheelSpins(1);
    const Json::Value before = get("/config_updates_all", {{"auth_token", me.token}}).json;
    Reply first = spinWheel(725, 0);
    ASSERT_EQ(first.status, 200) << first.body;
    const long long turned = first.json["displacement"].asInt64();
    EXPECT_GT(turned, 0);
    EXPECT_LT(std::llabs(turned - 725), 360) << "the asked figure keeps its whole turns";
    // The wheel started at 0, so the turn is also the position where it stopped.
    const MiniGamePrize& prize = PrizeWheel::prizeAt(turned);
    // The bought spin is untouched, and a ticket prize adds its second value, the wheel's share.
    EXPECT_EQ(first.json["tk"][1], 1 + (prize.rewardType == 3 ? prize.values[1] : 0)) << "the free spin went first";
    EXPECT_EQ(first.json["wft"], 1);
    EXPECT_EQ(prize.id, pool::WheelSectors::sectorOf(turned)) << "the device looks the prize up by its sector";
    EXPECT_EQ(first.json["cr"][0].asInt() - before["cr"][0].asInt(), prize.rewardType == 0 ? prize.values[0] : 0);

    EXPECT_EQ(spinWheel(30, 0).status, 409) << "the wheel stands where the first spin stopped";
    EXPECT_EQ(spinWheel(30, turned, me.id + 1).json["error"], WHEEL_OUT_OF_STEP) << "another player's id";
    EXPECT_EQ(spinWheel(PrizeWheel::MAX_DISPLACEMENT + 1, turned).status, 400);
    // The refused spins did not move the wheel: a spin from the first stop is still accepted.
    Reply second = spinWheel(-10, turned);
    ASSERT_EQ(second.status, 200) << second.body;
    const long long back = second.json["displacement"].asInt64();
    EXPECT_LT(back, 0) << "a backward fling turns the wheel backward";
    EXPECT_LT(std::llabs(back + 10), 360);
    // Takes away spins left over or won. The next request names the right position, so only the
    // lack of tickets can refuse it.
    giveWheelSpins(0);
    Reply none = spinWheel(90, turned + back);
    EXPECT_EQ(none.status, 409);
    EXPECT_EQ(none.json["error"], NO_TICKET_LEFT);
    EXPECT_EQ(none.json["wft"], 2);
    config(1);
    // The error names the tickets and not a position out of step, although the wheel last stopped
    // elsewhere.
    EXPECT_EQ(spinWheel(90, 0).json["error"], NO_TICKET_LEFT) << "a new visit starts the wheel at 0";
}

// Whatever the device asks for (nothing, the top prize's sector every time, random flings), a
// server with the same seed pays the same prizes spin by spin: the figure chooses no sector.
TEST_F(MiniGameRoutesTest, TheDevicesFigureChoosesNoPrize) {
    constexpr int SPINS = 200;
    constexpr int TOP_SECTOR = 10;
    ASSERT_EQ(PrizeWheel::prizes()[TOP_SECTOR].values[0], 1000);
    std::mt19937 flings(11);
    std::vector<int> paid[3];
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // Each run gets the same seed and a database of its own, so the runs differ only in the
        // turns they ask for.
        stop();
        settings.match.seed = 20261229;
        settings.databasePath = dir + "/wheel-" + std::to_string(run) + ".db";
        start();
        me = guest();
        config(1);
        // With the free spin this makes exactly SPINS. The clock stands still, so no second free
        // ticket appears; ticket prizes can only add more.
        giveWheelSpins(SPINS - 1);
        long long position = 0;
        Json::Value balances = get("/config_updates_all", {{"auth_token", me.token}}).json;
        for (int spin = 0; spin < SPINS; ++spin) {
            long long asked = 0;
            if (run == 1) {
                // The turn of a fling of at least 200 degrees that stops mid-way across the top sector.
                const long long a = ((position % 360) + 360) % 360;
                // Sector 10 covers 30 to 59 degrees, so the target is 45. From a = 100 the
                // difference is -55, which the loop raises to 305; 100 + 305 = 405, which is 45
                // again.
                asked = (11 - TOP_SECTOR) * 30 + 15 - a;
                while (asked < 200) asked += 360;
            } else if (run == 2) {
                asked = std::uniform_int_distribution<int>(-1440, 1440)(flings);
            }
            Reply r = spinWheel(asked, position);
            ASSERT_EQ(r.status, 200) << r.body;
            const long long turned = r.json["displacement"].asInt64();
            // An asked turn of 0 counts as forward, so the wheel must still move by a positive
            // amount.
            EXPECT_TRUE(asked < 0 ? turned < 0 : turned > 0) << asked << " " << turned;
            EXPECT_LT(std::llabs(turned - asked), 360);
            // The position keeps growing or shrinking without being folded into one turn, and the
            // next spin has to name this exact sum.
            position += turned;
            const MiniGamePrize& prize = PrizeWheel::prizeAt(position);
            paid[run].push_back(prize.id);
            for (int i = 0; i < 3; ++i) {
                // A prize may list fewer than three values; the missing ones count as 0.
                const int value = static_cast<size_t>(i) < prize.values.size() ? prize.values[i] : 0;
                EXPECT_EQ(r.json["cr"][i].asInt() - balances["cr"][i].asInt(), prize.rewardType == 0 ? value : 0);
                EXPECT_EQ(r.json["bt"][i].asInt() - balances["bt"][i].asInt(), prize.rewardType == 1 ? value : 0);
            }
            // The answer's balances become the base for the next spin, so each comparison covers
            // one prize only.
            balances = r.json;
        }
    }
    EXPECT_EQ(paid[1], paid[0]);
    EXPECT_EQ(paid[2], paid[0]);
    EXPECT_GE(std::set<int>(paid[0].begin(), paid[0].end()).size(), 8u) << "the draws spread over the wheel";
    // Run 1 asked for the top sector on each of its 200 spins, yet it must come up fewer than 50
    // times.
    EXPECT_LT(std::count(paid[1].begin(), paid[1].end(), TOP_SECTOR), SPINS / 4);
}

// Sectors are 30 degrees wide and numbered downward from 11 as the angle grows, after the position
// is folded into 0 to 359. So 725 folds to 5 and gives 11, while -10 folds to 350 and gives 0.
// Negative positions matter because backward spins can take the wheel below 0.
TEST(WheelSectorsTest, TheSectorRunsAgainstTheAngle) {
    const struct {
        long long position;
        int sector;
    } cases[] = {{0, 11}, {29, 11}, {30, 10}, {359, 0}, {725, 11}, {-10, 0}, {-360, 11}, {-361, 0}, {360 + 45, 10}};
    for (const auto& c : cases) EXPECT_EQ(pool::WheelSectors::sectorOf(c.position), c.sector) << c.position;
}

}  // namespace
}  // namespace server
