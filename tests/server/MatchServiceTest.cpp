#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <set>

#include "MatchFixture.h"
#include "server/ServiceStore.h"
#include "physics/Engine.h"

namespace server {
namespace {

using MatchServiceTest = MatchFixture;

Json::Value intList(const std::vector<int>& values) {
    Json::Value list(Json::arrayValue);
    for (int v : values) list.append(v);
    return list;
}

// Every stored move of the match is one the shot checks accept: in range for its cue, from a
// cue-ball spot the table allows when it was placed.
void expectLegalMoves(MatchStore& store, const MatchRecord& m) {
    std::vector<MoveRecord> moves = store.moves(m.id, 1, m.lastMoveNum);
    ASSERT_EQ(static_cast<int>(moves.size()), m.lastMoveNum);
    for (const MoveRecord& move : moves) {
        SCOPED_TRACE("move " + std::to_string(move.moveNum));
        const CueInfo* cue = CueCatalogue::find(move.cueId);
        ASSERT_NE(cue, nullptr);
        const double force = std::hypot(move.strike.forceX, move.strike.forceY);
        EXPECT_GT(force, 0);
        EXPECT_LE(force, cue->maxForce() * (1 + 1e-9));
        EXPECT_GE(move.strike.spinRadius, 0);
        EXPECT_LE(move.strike.spinRadius, 0.5);
        EXPECT_EQ(move.strike.maxSpin, cue->maxSpin());
        BallLayout others = move.start;
        EXPECT_TRUE(ShotTable::isValidCueBallPosition(others, move.start[0], move.moveNum == 1));
    }
}

TEST_F(MatchServiceTest, ComputerWinsAndLosesSeededMatchesWithLegalShots) {
    const long long player = newUser("player");
    int computerWins = 0, playerWins = 0;
    // The player's aim is spoiled as often as the computer's, so either side can take a match.
    for (unsigned long long seed = 1; seed <= 12 && (computerWins == 0 || playerWins == 0); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        close();
        open(seed, 0.3);
        std::mt19937_64 random(seed * 7919);
        ServiceAnswer started = service->startWithBot(player);
        ASSERT_EQ(started.status, 200);
        const long long id = started.body["id"].asInt64();
        playOut(id, player, random, 0.3);
        MatchRecord m = matchOf(id);
        ASSERT_EQ(m.mode, 3) << "completed";
        ASSERT_EQ(m.rule, 4);
        (m.winner == player ? playerWins : computerWins) += 1;
        expectLegalMoves(*store, m);
    }
    EXPECT_GT(computerWins, 0);
    EXPECT_GT(playerWins, 0);
}

// Potted on a foul, the opponent's ball is listed under the opponent, in the rows every viewer
// gets ("upb" the player to move's, "opb" the other's).
TEST_F(MatchServiceTest, ABallPottedOnAFoulIsListedUnderItsGroupsOwner) {
    const long long a = newUser("alice"), b = newUser("bobby");
    const long long id = service->startWithId(a, b).body["id"].asInt64();
    ASSERT_EQ(service->accept(b, id).status, 200);
    MatchRecord m = matchOf(id);
    const long long shooter = m.currentUser, owner = m.opponentOf(shooter);

    // Ball 10 a little way out of a pocket, the cue ball behind it on the same line; the shooter
    // has the solids, so hitting it first is a foul.
    const pool::GameConfig& table = ShotTable::config();
    const TablePoint pocket{table.pockets[0].x, table.pockets[0].y};
    TablePoint centre{0, 0};
    for (const pool::Pocket& p : table.pockets) {
        centre.x += p.x / static_cast<double>(table.pockets.size());
        centre.y += p.y / static_cast<double>(table.pockets.size());
    }
    const double length = std::hypot(centre.x - pocket.x, centre.y - pocket.y);
    const double dx = (centre.x - pocket.x) / length, dy = (centre.y - pocket.y) / length;
    const double r = table.ball_radius;
    BallLayout balls;
    balls.fill(TablePoint{OFF_TABLE, OFF_TABLE});
    balls[3] = {centre.x, centre.y + 6 * r};
    balls[8] = {centre.x, centre.y - 6 * r};
    std::optional<Strike> potting;
    for (double out = 4; out <= 10 && !potting; out += 2) {
        balls[10] = {pocket.x + dx * out * r, pocket.y + dy * out * r};
        balls[0] = {pocket.x + dx * (out + 8) * r, pocket.y + dy * (out + 8) * r};
        for (double force : {500.0, 800.0, 1200.0}) {
            Strike s;
            s.forceX = -dx * force;
            s.forceY = -dy * force;
            s.cueBall = balls[0];
            s.maxSpin = CueCatalogue::find(1)->maxSpin();
            const ShotResult result = ShotTable::simulate(balls, s);
            if (result.pocketed == std::vector<int>{10}) {
                potting = s;
                break;
            }
        }
    }
    ASSERT_TRUE(potting) << "no straight strike pots ball 10";
    m.balls = balls;
    m.rule = EightBallRules::NORMAL_PLAY_RULE;
    m.groups[m.sideOf(shooter)] = EightBallRules::SOLID;
    m.groups[m.sideOf(owner)] = EightBallRules::STRIPE;
    m.groupMoveNum = 0;
    const long long expected = m.seq;
    store->transaction([&] {
        m.seq = store->nextSeq();
        ASSERT_TRUE(store->updateMatch(m, expected));
    });

    Json::Value shot = shotBody(*potting, 1, false);
    shot["lu"] = Json::Int64(store->currentSeq());
    ASSERT_EQ(service->play(shooter, id, shot).status, 200);
    m = matchOf(id);
    EXPECT_EQ(m.currentUser, owner) << "a foul: the turn passes";
    EXPECT_EQ(m.pocketed[m.sideOf(owner)], std::vector<int>{10});
    EXPECT_TRUE(m.pocketed[m.sideOf(shooter)].empty());
    const Json::Value record = service->match(shooter, id).body;
    EXPECT_EQ(record["upb"], intList({10})) << "the owner is to move";
    EXPECT_EQ(record["opb"], intList({}));
}

TEST_F(MatchServiceTest, RefusedShotsChangeNothing) {
    const long long a = newUser("alice"), b = newUser("bobby"), c = newUser("carol");
    ServiceAnswer started = service->startWithId(a, b);
    ASSERT_EQ(started.status, 200);
    const long long id = started.body["id"].asInt64();
    ASSERT_EQ(service->accept(b, id).status, 200);
    MatchRecord m = matchOf(id);
    const long long shooter = m.currentUser, waiter = m.opponentOf(shooter);
    std::mt19937_64 random(3);
    const Json::Value good = shotFor(m, shooter, random);

    auto refused = [&](long long user, const Json::Value& params, int status, int error, const char* what) {
        SCOPED_TRACE(what);
        const long long seqBefore = store->currentSeq();
        ServiceAnswer answer = service->play(user, id, params);
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.error, error);
        EXPECT_EQ(store->currentSeq(), seqBefore);
        EXPECT_EQ(matchOf(id).lastMoveNum, m.lastMoveNum);
    };
    auto with = [&](const char* name, Json::Value value) {
        Json::Value p = good;
        p[name] = value;
        return p;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    refused(waiter, good, 409, NOT_YOUR_TURN, "out of turn");
    refused(c, good, 404, MATCH_NOT_FOUND, "another account");
    refused(shooter, with("force_x", nan), 422, SHOT_INVALID, "NaN force");
    refused(shooter, with("force_x", 1e300), 422, SHOT_INVALID, "huge force");
    refused(shooter, with("force_x", 1901.0), 422, SHOT_INVALID, "above the cue's maximum");
    refused(shooter, with("spin_radius", 0.75), 422, SHOT_INVALID, "spin the cue tip cannot give");
    refused(shooter, with("spin_angle", std::numeric_limits<double>::infinity()), 422, SHOT_INVALID, "infinite spin");
    refused(shooter, with("cue_x", 1600.0), 422, SHOT_INVALID, "cue ball outside the breaking area");
    refused(shooter, with("cue_x", -12345.0), 422, SHOT_INVALID, "cue ball off the table");
    refused(shooter, with("cue_id", 5), 422, CUE_NOT_OWNED, "a cue not owned");
    refused(shooter, with("guideline_type", 7), 422, SHOT_INVALID, "no such guideline");
    refused(shooter, with("guideline_type", 1), 422, SHOT_INVALID, "a boost use_boost never recorded");
    Json::Value missing = good;
    missing.removeMember("force_y");
    refused(shooter, missing, 422, SHOT_INVALID, "a member missing");

    ASSERT_EQ(service->play(shooter, id, good).status, 200);
    m = matchOf(id);
    // The same shot again, as a client sends it when the answer was lost: at most once.
    Json::Value again = good;
    again.removeMember("guideline_type");
    if (m.currentUser == shooter) {
        refused(shooter, again, 409, SHOT_OUT_OF_DATE, "sent again");
    } else {
        refused(shooter, again, 409, NOT_YOUR_TURN, "sent again after the turn passed");
    }

    ASSERT_EQ(service->forfeit(waiter, id).status, 200);
    m = matchOf(id);
    EXPECT_EQ(m.mode, 4);
    EXPECT_EQ(m.winner, shooter);
    refused(shooter, shotFor(m, shooter, random), 409, ACTION_NOT_ALLOWED, "a finished match");
}

// A random pair leaves the queue only with its match: a start that fails keeps the one who waited
// in the queue, and the next caller is paired with it.
TEST_F(MatchServiceTest, ARandomStartThatFailsKeepsTheWaitingPlayerQueued) {
    const long long waiting = newUser("waiting"), second = newUser("second"), third = newUser("third");
    ASSERT_TRUE(service->startWithRandom(waiting).body["q"].asBool());
    database->execute("CREATE TRIGGER stopped_before_the_match BEFORE INSERT ON matches "
                      "BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
    EXPECT_THROW(service->startWithRandom(second), StoreError);
    EXPECT_TRUE(store->isQueued(waiting));
    EXPECT_FALSE(store->isQueued(second));

    database->execute("DROP TRIGGER stopped_before_the_match;");
    const ServiceAnswer paired = service->startWithRandom(third);
    ASSERT_EQ(paired.status, 200);
    EXPECT_TRUE(matchOf(paired.body["id"].asInt64()).hasPlayer(waiting));
}

TEST_F(MatchServiceTest, ResentShotWithoutGuidelineTakesTheRecordedBoost) {
    const long long player = newUser("player");
    // Seed 5 gives the player the break.
    for (unsigned long long seed = 1; seed < 40; ++seed) {
        close();
        open(seed, 0.3);
        ServiceAnswer started = service->startWithBot(player);
        MatchRecord m = matchOf(started.body["id"].asInt64());
        if (m.currentUser != player) continue;
        std::mt19937_64 random(seed);
        Json::Value first = shotFor(m, player, random);
        first["guideline_type"] = 1;
        // The first send never arrived; the queued copy carries no guideline type.
        first.removeMember("guideline_type");
        m.guideline[0] = 1;
        store->transaction([&] { ASSERT_TRUE(store->updateMatch(m, m.seq)); });
        Json::Value otherBoost = first;
        otherBoost["guideline_type"] = 2;
        EXPECT_EQ(service->play(player, m.id, otherBoost).status, 422) << "not the boost recorded";
        ASSERT_EQ(service->play(player, m.id, first).status, 200);
        EXPECT_EQ(store->moves(m.id, 1, 1).at(0).guideline, 1);
        return;
    }
    FAIL() << "the player never broke";
}

}  // namespace
}  // namespace server

namespace server {
namespace {

class MatchRewardTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        service->setLeaguePoints([this](long long user, int points, long long) { leaguePoints[user] += points; });
    }

    // A match between the two in play, with `shots` stored for each side as played.
    long long matchWithShots(long long a, long long b, std::array<int, 2> shots) {
        const long long id = service->startWithId(a, b).body["id"].asInt64();
        EXPECT_EQ(service->accept(b, id).status, 200);
        MatchRecord m = matchOf(id);
        int number = 0;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < shots[static_cast<size_t>(side)]; ++i) {
                MoveRecord move;
                move.matchId = id;
                move.moveNum = ++number;
                move.userId = m.players[static_cast<size_t>(side)];
                move.start = m.balls;
                EXPECT_TRUE(store->insertMove(move));
            }
        }
        m.lastMoveNum = number;
        store->transaction([&] { EXPECT_TRUE(store->updateMatch(m, m.seq)); });
        return id;
    }

    // A player at the level the league opens at, whom results give league points.
    long long leagueUser(const std::string& name) {
        const long long id = newUser(name);
        setXp(id, LEAGUE_OPENING_XP);
        return id;
    }
    void setXp(long long id, int xp) {
        Balances b = store->balances(id);
        b.xp = xp;
        store->saveBalances(id, b);
    }
    int resultPoints(long long user, long long matchId) {
        return service->match(user, matchId).body["mr"][0]["mop"].asInt();
    }

    std::map<long long, int> leaguePoints;
};

// What a match pays: nothing when given up before both sides played three shots, the win's
// coins, experience and 3 league points after that (the one who gave up gets nothing), and at
// most five paid matches a day for one pair of players. The winner's paid wins in a row add the
// streak's share: 10 experience a win from the second on (at most 50), a league point from the
// third on.
TEST_F(MatchRewardTest, GivenUpMatchesPayOnlyOncePlayedAndAPairIsPaidAFewTimesADay) {
    const long long a = leagueUser("alice"), b = leagueUser("bobby");
    struct Case {
        const char* name;
        std::array<int, 2> shots;
        int winnerCoins, winnerXp, winnerPoints;
    };
    const Case cases[] = {
        {"given up at once", {1, 0}, 0, 0, 0},
        {"given up after one shot each", {1, 1}, 0, 0, 0},
        {"given up before the other's third shot", {3, 2}, 0, 0, 0},
        {"given up after three shots each", {3, 3}, 100, 100, 3},
        {"played on", {6, 5}, 100, 110, 3},
        {"the pair's third paid match", {3, 3}, 100, 120, 4},
        {"the fourth", {3, 3}, 100, 130, 4},
        {"the fifth", {3, 3}, 100, 140, 4},
        {"the sixth that day pays nothing", {3, 3}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long id = matchWithShots(a, b, c.shots);
        const Balances winnerBefore = store->balances(a), loserBefore = store->balances(b);
        leaguePoints.clear();
        ASSERT_EQ(service->forfeit(b, id).status, 200);
        const MatchRecord m = matchOf(id);
        EXPECT_EQ(m.winner, a);
        EXPECT_EQ(store->balances(a).credits[0] - winnerBefore.credits[0], c.winnerCoins);
        EXPECT_EQ(store->balances(a).xp - winnerBefore.xp, c.winnerXp);
        EXPECT_EQ(store->balances(b).xp, loserBefore.xp) << "the one who gave up";
        EXPECT_EQ(store->balances(b).credits[0], loserBefore.credits[0]);
        EXPECT_EQ(leaguePoints[a], c.winnerPoints);
        EXPECT_EQ(leaguePoints[b], 0);
    }
}

// A match between social-network friends: while a win can still pay friend credits its record
// says so, the list counts the friends' matches waiting for the player, and the winner of one
// that paid gets the friend coins, named in the result's "fcr". A stranger's match pays none. The
// result also carries the streak's experience.
TEST_F(MatchRewardTest, AWinAgainstASocialNetworkFriendPaysFriendCredits) {
    const long long a = newUser("alice"), b = newUser("bobby"), c = newUser("carol");
    ServiceStore social(*database);
    const SocialProfile pa = social.profileNamed("alice"), pb = social.profileNamed("bobby");
    ASSERT_EQ(social.link(pa.id, a), ServiceStore::LinkOutcome::LINKED);
    ASSERT_EQ(social.link(pb.id, b), ServiceStore::LinkOutcome::LINKED);
    ASSERT_TRUE(social.befriend(pa.id, pb.id));
    service->setAnswerHooks({}, {}, [&social](long long user, long long other) { return social.areFriends(user, other); });
    auto element = [&](long long viewer, long long id) {
        const ServiceAnswer list = service->matches(viewer, 0);
        for (const Json::Value& m : list.body["m"])
            if (m["id"].asInt64() == id) return m;
        return Json::Value();
    };

    const long long invitation = service->startWithId(b, a).body["id"].asInt64();
    service->startWithId(c, a);
    EXPECT_EQ(service->matches(a, 0).body["fr"].asInt(), 1) << "the friend's invitation, not the stranger's";
    EXPECT_EQ(service->matches(b, 0).body["fr"].asInt(), 0) << "it waits for the other";
    EXPECT_EQ(element(a, invitation)["fr"].asInt(), 1);
    ASSERT_EQ(service->reject(a, invitation).status, 200);
    EXPECT_EQ(element(a, invitation)["fr"].asInt(), 0) << "over";

    const long long id = matchWithShots(a, b, {3, 3});
    EXPECT_EQ(element(b, id)["fr"].asInt(), 1);
    const Balances before = store->balances(a), loserBefore = store->balances(b);
    ASSERT_EQ(service->forfeit(b, id).status, 200);
    EXPECT_EQ(store->balances(a).credits[1] - before.credits[1], MatchService::FRIEND_CREDITS);
    EXPECT_EQ(store->balances(b).credits[1], loserBefore.credits[1]);
    const Json::Value won = service->match(a, id).body;
    EXPECT_EQ(won["mr"][0]["fcr"].asInt(), MatchService::FRIEND_CREDITS);
    EXPECT_EQ(won["mr"][0]["sxp"].asInt(), 0) << "the first win of a streak";
    EXPECT_EQ(won["fr"].asInt(), 0);
    EXPECT_EQ(service->match(b, id).body["mr"][0]["fcr"].asInt(), 0);

    const long long stranger = matchWithShots(a, c, {3, 3});
    EXPECT_EQ(element(a, stranger)["fr"].asInt(), 0);
    ASSERT_EQ(service->forfeit(c, stranger).status, 200);
    const Json::Value second = service->match(a, stranger).body;
    EXPECT_EQ(second["mr"][0]["fcr"].asInt(), 0);
    EXPECT_EQ(second["mr"][0]["sxp"].asInt(), 10) << "the second paid win in a row";
    EXPECT_EQ(store->balances(a).credits[1] - before.credits[1], MatchService::FRIEND_CREDITS);
}

// The result, its rewards and its league points are one transaction: when the league's write
// fails, the match is still in play, nobody was paid, and the forfeit can be sent again.
TEST_F(MatchRewardTest, AResultWhoseLeaguePointsFailIsNotKept) {
    const long long a = leagueUser("alice"), b = leagueUser("bobby");
    const long long id = matchWithShots(a, b, {3, 3});
    const Balances before = store->balances(a);
    service->setLeaguePoints([](long long, int, long long) { throw StoreError("stopped"); });
    EXPECT_THROW(service->forfeit(b, id), StoreError);
    const MatchRecord m = matchOf(id);
    EXPECT_EQ(m.winner, -1);
    EXPECT_TRUE(MatchService::isInPlay(m));
    EXPECT_EQ(store->balances(a).credits[0], before.credits[0]);
    EXPECT_EQ(store->balances(a).xp, before.xp);
    EXPECT_EQ(store->rewardedMatches(a, b, std::time(nullptr) / 86400), 0);

    service->setLeaguePoints([this](long long user, int points, long long) { leaguePoints[user] += points; });
    ASSERT_EQ(service->forfeit(b, id).status, 200);
    EXPECT_EQ(store->balances(a).credits[0], before.credits[0] + 100);
    EXPECT_EQ(leaguePoints[a], 3);
}

// A result that raises the level pays the levels' coins with it: the answer that brings the new
// level brings the balance with the reward, as the level-up dialog shows it.
TEST_F(MatchRewardTest, TheResultThatRaisesTheLevelPaysItsRewardInTheSameAnswer) {
    const long long a = newUser("alice"), b = newUser("bobby");
    const long long id = matchWithShots(a, b, {3, 3});
    const Balances before = store->balances(a), loserBefore = store->balances(b);
    ASSERT_EQ(pool::Levels::levelOf(before.xp), 1);
    ASSERT_EQ(service->forfeit(b, id).status, 200);
    const Balances after = store->balances(a);
    EXPECT_EQ(pool::Levels::levelOf(after.xp), 2) << "the win's 100 xp";
    EXPECT_EQ(after.credits[0], before.credits[0] + 100 + 2) << "the win's coins and level 2's";
    const ServiceAnswer list = service->matches(a, 0);
    EXPECT_EQ(list.body["cr"][0].asInt(), after.credits[0]);
    EXPECT_EQ(list.body["u"][0]["xp"].asInt(), after.xp) << "the same answer brings the new level";
    EXPECT_EQ(store->balances(b).credits[0], loserBefore.credits[0]) << "the one who gave up rose no level";

    // Several levels at once pay each one's coins, more from level 12 on.
    struct Case {
        int from, to, coins;
    };
    for (const Case& c : {Case{0, 24, 0}, Case{0, 25, 2}, Case{368, pool::Levels::xpOf(12), 19},
                          Case{pool::Levels::xpOf(99), 1 << 30, 11}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Balances gained;
        gained.xp = c.from;
        gainExperience(gained, c.to - c.from);
        EXPECT_EQ(gained.xp, c.to);
        EXPECT_EQ(gained.credits[0], c.coins);
    }
}

// The league opens at level 5: a player below it gets no points, and the result's points say so;
// the match's own experience counts, so the match that reaches the level gives them.
TEST_F(MatchRewardTest, APlayerBelowTheLeaguesOpeningGetsNoPointsAndTheResultSaysSo) {
    const long long newcomer = newUser("alice"), member = leagueUser("bobby");
    const long long first = matchWithShots(newcomer, member, {3, 3});
    ASSERT_EQ(service->forfeit(member, first).status, 200);
    EXPECT_EQ(matchOf(first).winner, newcomer);
    EXPECT_EQ(leaguePoints[newcomer], 0);
    EXPECT_EQ(resultPoints(newcomer, first), 0) << "the result shows what the league kept";

    const long long second = matchWithShots(newcomer, member, {3, 3});
    ASSERT_EQ(service->forfeit(newcomer, second).status, 200);
    EXPECT_EQ(leaguePoints[member], 3);
    EXPECT_EQ(resultPoints(member, second), 3);

    setXp(newcomer, LEAGUE_OPENING_XP - 50);
    const long long third = matchWithShots(newcomer, member, {3, 3});
    ASSERT_EQ(service->forfeit(member, third).status, 200);
    EXPECT_EQ(leaguePoints[newcomer], 3) << "the win's 100 xp reached the opening";
    EXPECT_EQ(resultPoints(newcomer, third), 3);
    EXPECT_EQ(resultPoints(newcomer, first), 0) << "decided when the match ended, not by the level now";
}

// The league rule on stored results: people's matches that paid give 3 for the win and 1 for the
// loss; matches against the computer, and a side paid nothing, give none.
TEST_F(MatchRewardTest, LeaguePointsFollowTheServersRule) {
    struct Case {
        const char* name;
        int kind;
        std::array<int, 2> xp;
        std::array<int, 2> points;
    };
    const Case cases[] = {
        {"a paid match between people", MatchRecord::KIND_PLAYERS, {100, 30}, {3, 1}},
        {"a live one", MatchRecord::KIND_LIVE, {100, 30}, {3, 1}},
        {"the one who gave up", MatchRecord::KIND_PLAYERS, {100, 0}, {3, 0}},
        {"not paid", MatchRecord::KIND_PLAYERS, {0, 0}, {0, 0}},
        {"against the computer", MatchRecord::KIND_COMPUTER, {50, 15}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRecord m;
        m.players = {7, 8};
        m.kind = c.kind;
        m.winner = 7;
        m.results[0][1] = c.xp[0];
        m.results[1][1] = c.xp[1];
        EXPECT_EQ(MatchService::leaguePointsOf(m, 0), c.points[0]);
        EXPECT_EQ(MatchService::leaguePointsOf(m, 1), c.points[1]);
    }
}

}  // namespace
}  // namespace server

namespace server {
namespace {

using MatchListTest = MatchFixture;

// A match list holds every match in play and every open invitation, however many finished
// matches came later, and invitations are limited per inviter and per invited player.
TEST_F(MatchListTest, HoldsEveryMatchInPlayAndInvitationAndInvitationsAreLimited) {
    const long long player = newUser("player"), friendly = newUser("friendly");
    const long long inPlay = service->startWithId(friendly, player).body["id"].asInt64();
    ASSERT_EQ(service->accept(player, inPlay).status, 200);
    // 120 finished matches after it.
    for (int i = 0; i < 120; ++i) {
        MatchRecord done;
        done.players = {player, friendly};
        done.mode = 3;
        done.winner = player;
        store->transaction([&] {
            done.seq = store->nextSeq();
            store->insertMatch(done);
        });
    }
    // Invitations from four others: each may send ten, the player may hold thirty.
    std::vector<long long> senders;
    for (const char* name : {"ann", "ben", "cat", "dan"}) senders.push_back(newUser(name));
    std::vector<long long> invitations;
    for (int i = 0; i < 10; ++i)
        invitations.push_back(service->startWithId(senders[0], player).body["id"].asInt64());
    EXPECT_EQ(service->startWithId(senders[0], player).status, 409) << "the eleventh from one inviter";
    EXPECT_EQ(service->startWithId(senders[0], friendly).status, 409) << "to anyone";
    for (int i = 0; i < 20; ++i)
        invitations.push_back(service->startWithId(senders[1 + i / 10], player).body["id"].asInt64());
    EXPECT_EQ(service->startWithId(senders[3], player).status, 409) << "the thirty-first for one player";
    EXPECT_EQ(service->startWithId(senders[3], friendly).status, 200) << "another player may still be asked";

    const Json::Value list = service->matches(player, 0).body["m"];
    EXPECT_EQ(list.size(), 100u);
    std::set<long long> listed;
    for (const Json::Value& m : list) listed.insert(m["id"].asInt64());
    EXPECT_TRUE(listed.count(inPlay)) << "the match in play";
    for (long long id : invitations) EXPECT_TRUE(listed.count(id)) << "invitation " << id;
    // An answered invitation frees a place.
    ASSERT_EQ(service->reject(player, invitations[0]).status, 200);
    EXPECT_EQ(service->startWithId(senders[0], player).status, 200);
}

}  // namespace
}  // namespace server
