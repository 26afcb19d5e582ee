/*
 * Plays turn-based matches against a running server over HTTP and checks the answers against what
 * the test works out itself. The fixture restarts the server with its own settings, and call()
 * carries each player's newest "lu" from one write to the next. A test usually reads a record,
 * turns it into a table position, lets ComputerOpponent choose a strike for it and sends that as
 * the shot. The record has to be read again after a shot, since both the mover and the table may
 * have changed. The test with a hundred clients leaves call() aside and talks through its own HTTP
 * clients.
 */
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

#include "ServerFixture.h"
#include "ShotBody.h"
#include "server/ComputerOpponent.h"
#include "server/CueCatalogue.h"
#include "server/ErrorCode.h"
#include "server/MatchStore.h"

namespace server {
namespace {

// Reads a number that the server sends as text. The value must hold a string, because asCString()
// does not convert a JSON number. strtod() gives the double nearest to the text, so an exact
// comparison holds only if the text carries enough digits.
double fromText(const Json::Value& v) { return std::strtod(v.asCString(), nullptr); }

// A client of the match calls: a signed-in player who keeps the answers' "lu" as the game does.
class MatchRoutesTest : public ServerFixture {
protected:
    // The base class has already started a server, so it is stopped, given new settings and
    // started again. Without a delay the computer answers at once and the tests need not wait for
    // it. The fixed seed and the miss rate of 0.3 belong to the server; the players' own shots
    // draw from generators in the tests.
    void SetUp() override {
        ServerFixture::SetUp();
        stop();
        settings.match.computerDelay = std::chrono::milliseconds(0);
        settings.match.seed = 77;
        settings.match.computerMissRate = 0.3;
        start();
    }

    // Sends a call for the player and keeps the "lu" of the answer for the player's next write.
    // The stamps are kept by player id, so two players in one match do not overwrite each other's.
    Reply call(const Player& p, const std::string& method, const std::string& path,
               Json::Value body = Json::Value(Json::objectValue)) {
        // A read neither sends the stored stamp nor replaces it: looking at a record between two
        // shots leaves the stamp of the last write in place.
        if (method == "GET") return callAs(p, method, path, std::move(body));
        // A "lu" already in the body wins. The re-sent shot in RefusedCallsChangeNothing depends
        // on this to go out with an older stamp.
        if (lu.count(p.id) && !body.isMember("lu")) body["lu"] = Json::Int64(lu[p.id]);
        Reply r = callAs(p, method, path, std::move(body));
        // Only a successful answer moves the stamp, so after a refusal the next call goes out with
        // the same one as before.
        if (r.status == 200 && r.json.isMember("lu")) lu[p.id] = r.json["lu"].asInt64();
        return r;
    }

    // Reads the match as this player gets it. A status other than 200 is reported but does not
    // stop the test; the caller then goes on with whatever JSON came back.
    Json::Value record(const Player& p, long long id) {
        Reply r = call(p, "GET", "/matches/" + std::to_string(id));
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json;
    }

    // The match as the table sees it, from the player's side.
    static EightBallRules::Turn turnOf(const Json::Value& m, long long me) {
        EightBallRules::Turn turn;
        turn.balls = ballsOf(m);
        // "cug" belongs to the player to move and "oug" to the other one, so they are swapped for
        // the player who waits. With "cug" 1 and "oug" 2, the mover gets shooterGroup 1 and the
        // waiting player gets 2.
        const bool mine = m["cui"].asInt64() == me;
        turn.shooterGroup = mine ? m["cug"].asInt() : m["oug"].asInt();
        turn.otherGroup = mine ? m["oug"].asInt() : m["cug"].asInt();
        turn.breakShot = m["ms"].asInt() % 100 == EightBallRules::START_RULE;
        return turn;
    }

    // Builds a shot for the position in the record, with a miss rate of 0.2 so that play is not
    // perfect. The generator is passed by reference and moves on with each shot. The cue id must
    // be in the catalogue, as the result of find() is used without a check.
    Json::Value aimedShot(const Json::Value& m, long long me, std::mt19937_64& random, int cueId = 1) {
        const int rule = m["ms"].asInt() % 100;
        const bool inHand = rule == EightBallRules::BALL_IN_HAND_RULE;
        Strike s = ComputerOpponent::choose(turnOf(m, me), inHand, *CueCatalogue::find(cueId), 0.2, random).strike;
        // The last argument says that the cue ball is placed, which goes with ball in hand and
        // with the break.
        return shotBody(s, cueId, inHand || rule == EightBallRules::START_RULE);
    }

    // "ms" holds two numbers: the hundreds are the state and the rest is the rule. 202 gives 2 and
    // 2 and is in play; 101, an invitation not yet accepted, and 304, a match with a winner, are
    // not.
    static bool inPlay(const Json::Value& m) {
        const int ms = m["ms"].asInt();
        return ms / 100 == 2 && ms % 100 >= 1 && ms % 100 <= 3;
    }

    // The newest "lu" by player id, written by call() without a lock. Only the test's own thread
    // may use it.
    std::map<long long, long long> lu;
};

// Keeps a second set of books, as a client would from the answers alone, and compares it with the
// server's balances at the end. Each reward must be counted once and in the server's order, or the
// totals drift apart.
TEST_F(MatchRoutesTest, WholeMatchAgainstTheComputerAndTheBankAgreesWithTheClient) {
    Player me = guest();
    // A cue whose attributes pay for legally pocketed balls, one of them by chance.
    {
        // Opens the server's own database file to hand out the cue directly. The block closes this
        // second connection before the first call that depends on the cue.
        Database database(settings.databasePath);
        MatchStore store(database);
        store.grantCue(me.id, 5);
    }
    const CueInfo& cue = *CueCatalogue::find(5);
    Reply details = call(me, "GET", "/player_details", [&] {
        Json::Value q;
        q["ids"] = std::to_string(me.id);
        return q;
    }());
    ASSERT_EQ(details.status, 200);
    // The random values for the first shot. Later ones come with the answer to each shot.
    std::vector<float> rv;
    for (const Json::Value& v : details.json["rv"]) rv.push_back(v.asFloat());
    Reply config = call(me, "GET", "/config_updates_all");
    ASSERT_EQ(config.status, 200);
    ASSERT_EQ(config.json["cr"].size(), 3u);
    // The balances before the match. The first takes the coins and the third the gems; the second
    // is never changed here, so the last check expects it as it was.
    std::array<long long, 3> shown = {config.json["cr"][0].asInt64(), config.json["cr"][1].asInt64(),
                                      config.json["cr"][2].asInt64()};
    long long shownXp = details.json["u"][0]["xp"].asInt64();
    // Kept apart from shownXp, because the level rewards are worked out at the end over the whole
    // span from the first value to the last.
    const int startXp = static_cast<int>(shownXp);

    Reply started = call(me, "POST", "/start_match_with_bot");
    ASSERT_EQ(started.status, 200) << started.body;
    const long long id = started.json["id"].asInt64();
    std::mt19937_64 random(11);
    int shots = 0;
    Json::Value m;
    // The limit keeps a match that never ends from hanging the test. Steps spent waiting for the
    // computer count too. If the limit is reached, m is still a match in play and the check for
    // 304 fails.
    for (int step = 0; step < 600; ++step) {
        m = record(me, id);
        if (!inPlay(m)) break;
        if (m["cui"].asInt64() != me.id) {
            poll(me.token);  // the computer's shot comes with a push message
            continue;
        }
        // What the client shows as the balls drop: the rewards of the legal balls, drawn from
        // the random values of the last answer.
        EightBallRules::Turn turn = turnOf(m, me.id);
        // The shot has to name cue 5, since the rewards below are worked out from that cue. The
        // turn was taken from the record before the shot, because the balls are judged by the
        // groups and the table as they stood then.
        Json::Value body = aimedShot(m, me.id, random, 5);
        Reply played = call(me, "PUT", "/play/" + std::to_string(id), body);
        ASSERT_EQ(played.status, 200) << played.body;
        ++shots;
        Json::Value move = call(me, "GET", "/last_replay_move", [&] {
            Json::Value q;
            q["id"] = std::to_string(id);
            // This shot's own move: the computer may already have played the next one.
            q["move_num"] = std::to_string(m["lmn"].asInt() + 1);
            return q;
        }()).json["mv"][0];
        // Only the pocketed balls are filled in, from the move the server stored; the test does
        // not simulate the shot again.
        ShotResult result;
        for (const Json::Value& b : move["pb"]) result.pocketed.push_back(b.asInt());
        // Declared outside the loop over the balls, so they share one run of values: if the first
        // ball uses two of them, the second ball starts with the third. Starting again for each
        // ball would give other chance rewards than the server's.
        size_t next = 0;
        for (int ball : EightBallRules::rewardedBalls(turn, result)) {
            (void)ball;
            // Hands out the next value each time the catalogue asks for one, and 0 once the list
            // is used up.
            for (const SunkBallReward& reward : CueCatalogue::rewardsForBall(cue, [&] { return next < rv.size() ? rv[next++] : 0.0f; })) {
                if (reward.rewardType == CueCatalogue::REWARD_XP) shownXp += reward.amount;
                if (reward.rewardType == CueCatalogue::REWARD_COINS) shown[0] += reward.amount;
                if (reward.rewardType == CueCatalogue::REWARD_GEMS) shown[2] += reward.amount;
            }
        }
        // The new values belong to the next shot, so they replace the old ones only after this
        // shot's rewards are counted.
        rv.clear();
        for (const Json::Value& v : played.json["rv"]) rv.push_back(v.asFloat());
    }
    ASSERT_EQ(m["ms"].asInt(), 304) << "played to a winner";
    EXPECT_GT(shots, 0);
    ASSERT_TRUE(m["mr"].isArray());
    const Json::Value& result = m["mr"][0];
    EXPECT_EQ(result["mot"].asInt(), m["wui"].asInt64() == me.id ? 1 : 0);
    // The payment for the match itself comes on top of the balls. Its experience must be added
    // before the levels are worked out, as it may be what reaches the next level.
    shown[0] += result["cr"].asInt();
    shownXp += result["mxp"].asInt();
    // The levels reached on the way pay their coins, as the level-up dialog shows them.
    shown[0] += pool::Levels::rewardBetween(startXp, static_cast<int>(shownXp));

    Reply after = call(me, "GET", "/config_updates_all");
    EXPECT_EQ(after.json["cr"][0].asInt64(), shown[0]);
    EXPECT_EQ(after.json["cr"][1].asInt64(), shown[1]);
    EXPECT_EQ(after.json["cr"][2].asInt64(), shown[2]);
    Reply stats = call(me, "GET", "/player_stats", [&] {
        Json::Value q;
        q["id"] = std::to_string(me.id);
        return q;
    }());
    EXPECT_EQ(stats.json["xp"].asInt64(), shownXp);
    // A new guest has played just this one match, so wins and losses add up to 1 whoever won.
    EXPECT_EQ(stats.json["w"].asInt() + stats.json["l"].asInt(), 1);

    Reply full = call(me, "GET", "/full_replay_moves", [&] {
        Json::Value q;
        q["id"] = std::to_string(id);
        return q;
    }());
    EXPECT_EQ(static_cast<int>(full.json["mv"].size()), m["lmn"].asInt());
}

// Follows one match between two guests from the invitation to a loss on the black. The later steps
// need the earlier ones: a black-ball loss with own balls left can only be staged once the groups
// are set.
TEST_F(MatchRoutesTest, TwoPlayersInvitationFoulBallInHandGroupsAndABlackBallLoss) {
    Player a = guest(), b = guest();
    Json::Value invite;
    invite["id"] = Json::Int64(b.id);
    Reply started = call(a, "POST", "/quick_start_match_with_id", invite);
    ASSERT_EQ(started.status, 200) << started.body;
    const long long id = started.json["id"].asInt64();
    Reply pushed = poll(b.token);
    ASSERT_EQ(pushed.json["messages"].size(), 1u) << "the invitation reaches the invited player";
    EXPECT_EQ(pushed.json["messages"][0]["mid"].asString(), std::to_string(id));
    EXPECT_EQ(record(b, id)["ms"].asInt(), 101);
    // The refusal must also leave the invitation open, since the next call accepts it as the
    // invited player.
    EXPECT_EQ(call(a, "PUT", "/accept/" + std::to_string(id)).status, 409) << "only the invited player accepts";
    ASSERT_EQ(call(b, "PUT", "/accept/" + std::to_string(id)).status, 200);
    EXPECT_EQ(record(a, id)["ms"].asInt(), 201);

    // Returns a reference to one of the two guests. An id other than the first guest's gives the
    // second, so it must come from this match.
    auto playerOf = [&](long long userId) -> Player& { return userId == a.id ? a : b; };
    std::mt19937_64 random(5);
    Json::Value m = record(a, id);
    // Aimed shots until the groups are set.
    for (int shot = 0; shot < 80 && m["bgcm"].asInt() <= 0; ++shot) {
        ASSERT_TRUE(inPlay(m)) << "the match ended before the groups were set";
        Player& p = playerOf(m["cui"].asInt64());
        ASSERT_EQ(call(p, "PUT", "/play/" + std::to_string(id), aimedShot(m, p.id, random)).status, 200);
        m = record(a, id);
    }
    ASSERT_GT(m["bgcm"].asInt(), 0);
    EXPECT_TRUE(m["cug"].asInt() == 1 || m["cug"].asInt() == 2);
    {
        // The pocketed lists are the player to move's first, whoever asks, as the groups are.
        Json::Value q;
        q["id"] = std::to_string(id);
        // What each player pocketed: the replay's lists before its window (the asker's first),
        // then its moves.
        const Json::Value replay = call(a, "GET", "/full_replay_moves", q).json;
        // Player a asks for this replay, so "upb" starts the list of a and "opb" that of b. The
        // balls of the moves are then added to the list of whoever played them.
        std::map<long long, Json::Value> byMover{{a.id, replay["upb"]}, {b.id, replay["opb"]}};
        for (const Json::Value& move : replay["mv"])
            for (const Json::Value& ball : move["pb"])
                if (ball.asInt() != 0) byMover[move["ui"].asInt64()].append(ball.asInt());
        const long long mover = m["cui"].asInt64();
        const long long waiting = mover == a.id ? b.id : a.id;
        // Both players ask for the same record and must get the lists in the same order, the
        // mover's first. Lists ordered by the asker would fail for one of the two.
        for (const Player* viewer : {&a, &b}) {
            Json::Value seen = record(*viewer, id);
            EXPECT_EQ(seen["upb"], byMover[mover]);
            EXPECT_EQ(seen["opb"], byMover[waiting]);
        }
    }
    EXPECT_EQ(m["cug"].asInt() + m["oug"].asInt(), 3) << "one solids, one stripes";

    // A strike too soft to reach any ball: a wrong-ball foul, ball in hand for the other player.
    Player& fouler = playerOf(m["cui"].asInt64());
    Player& other = fouler.id == a.id ? b : a;
    Json::Value soft = shotBody(Strike{1, 0, 0, 0, 0, {}, 0}, 1, false);
    ASSERT_EQ(call(fouler, "PUT", "/play/" + std::to_string(id), soft).status, 200);
    m = record(other, id);
    EXPECT_EQ(m["ft"].asInt(), EightBallRules::FOUL_WRONG_BALL);
    ASSERT_EQ(m["ms"].asInt(), 202) << "ball in hand";
    ASSERT_EQ(m["cui"].asInt64(), other.id);

    // With ball in hand the other player puts the cue ball behind the black and pots it while
    // the own group is still on the table: a black-ball loss.
    EightBallRules::Turn turn = turnOf(m, other.id);
    const pool::GameConfig& config = ShotTable::config();
    Json::Value black;
    // Tries each pocket with three distances and three speeds until a simulated strike drops the
    // black. The break leaves only the innermost loop, but once a shot is found the same check
    // ends the remaining passes at their start.
    for (const pool::Pocket& pocket : config.pockets) {
        for (double behind : {120.0, 200.0, 320.0}) {
            for (double speed : {800.0, 1300.0, 1800.0}) {
                if (!black.isNull()) break;
                const TablePoint eight = turn.balls[8];
                const double dx = eight.x - pocket.x, dy = eight.y - pocket.y, l = std::hypot(dx, dy);
                // Puts the cue ball on the line from the pocket through the black, beyond the
                // black, and the strike runs back along it. With the pocket at (0, 0), the black
                // at (300, 400) and a distance of 120, l is 500, the cue ball goes to (372, 496),
                // and a speed of 800 gives the forces -480 and -640.
                const TablePoint cue{eight.x + dx / l * behind, eight.y + dy / l * behind};
                if (!ShotTable::isValidCueBallPosition(turn.balls, cue, false)) continue;
                Strike s{-dx / l * speed, -dy / l * speed, 0, 0, 0, cue, CueCatalogue::find(1)->maxSpin()};
                // The strike is tried on the test's own table first, so only one known to drop the
                // black is sent.
                ShotResult r = ShotTable::simulate(turn.balls, s);
                if (std::find(r.pocketed.begin(), r.pocketed.end(), 8) != r.pocketed.end()) black = shotBody(s, 1, true);
            }
        }
    }
    ASSERT_FALSE(black.isNull()) << "no spot from which the black drops";
    ASSERT_EQ(call(other, "PUT", "/play/" + std::to_string(id), black).status, 200);
    m = record(fouler, id);
    EXPECT_EQ(m["ms"].asInt(), 304);
    EXPECT_EQ(m["fft"].asInt(), EightBallRules::FOUL_BLACK_BALL);
    EXPECT_EQ(m["wui"].asInt64(), fouler.id);
    EXPECT_EQ(m["mr"][0]["mot"].asInt(), 1);
    // "mot" is told from the asker's side: the same match gives 1 to the winner and 0 to the
    // loser.
    EXPECT_EQ(record(other, id)["mr"][0]["mot"].asInt(), 0);
    // The league's points for the outcome, as the league counts the match: none for new players,
    // below the level the league opens at.
    EXPECT_EQ(m["mr"][0]["mop"].asInt(), 0);
    EXPECT_EQ(record(other, id)["mr"][0]["mop"].asInt(), 0);
    // The placed cue ball is where the move says it stood, to the bit.
    Json::Value q;
    q["id"] = std::to_string(id);
    q["move_num"] = std::to_string(m["lmn"].asInt());
    Json::Value move = call(other, "GET", "/last_replay_move", q).json["mv"][0];
    EXPECT_EQ(fromText(move["cx"]), black["cue_x"].asDouble());
    EXPECT_EQ(fromText(move["cy"]), black["cue_y"].asDouble());
}

TEST_F(MatchRoutesTest, RefusedCallsChangeNothing) {
    Player a = guest(), b = guest(), c = guest();
    Json::Value invite;
    invite["id"] = Json::Int64(b.id);
    const long long id = call(a, "POST", "/quick_start_match_with_id", invite).json["id"].asInt64();
    ASSERT_EQ(call(b, "PUT", "/accept/" + std::to_string(id)).status, 200);
    Json::Value m = record(a, id);
    // Copies, so the two roles stay as they were at the first shot even when the turn passes on.
    Player shooter = m["cui"].asInt64() == a.id ? a : b;
    Player waiter = shooter.id == a.id ? b : a;
    std::mt19937_64 random(9);
    // Made once and used for the refusals and then for the accepted shot. That works only because
    // the refused calls leave the table and the turn alone.
    const Json::Value good = aimedShot(m, shooter.id, random);
    const std::string play = "/play/" + std::to_string(id);

    // Compares the record before and after the refused call, read by player a whoever sent the
    // shot. The error code is checked as well as the status, since several refusals share 409 or
    // 422.
    auto expectRefused = [&](const Player& p, Json::Value body, int status, int error, const char* what) {
        SCOPED_TRACE(what);
        const Json::Value before = record(a, id);
        Reply r = call(p, "PUT", play, body);
        EXPECT_EQ(r.status, status) << r.body;
        EXPECT_EQ(r.json["error"].asInt(), error);
        const Json::Value after = record(a, id);
        EXPECT_EQ(after["ua"], before["ua"]);
        EXPECT_EQ(after["lmn"], before["lmn"]);
        EXPECT_EQ(after["bp"], before["bp"]);
    };
    // A copy of the good shot with one field changed, so that nothing but this field can be the
    // reason for a refusal.
    auto with = [&](const char* name, Json::Value value) {
        Json::Value body = good;
        body[name] = value;
        return body;
    };
    expectRefused(waiter, good, 409, NOT_YOUR_TURN, "out of turn");
    expectRefused(c, good, 404, MATCH_NOT_FOUND, "another account");
    expectRefused(shooter, with("force_x", "nan"), 422, SHOT_INVALID, "NaN");
    expectRefused(shooter, with("force_y", 1e15), 422, SHOT_INVALID, "huge force");
    expectRefused(shooter, with("spin_radius", -0.1), 422, SHOT_INVALID, "negative spin");
    expectRefused(shooter, with("cue_y", 5000.0), 422, SHOT_INVALID, "cue ball beyond the table");
    {
        SCOPED_TRACE("no session");
        Json::Value body = good;
        body["auth_token"] = "nope";
        EXPECT_EQ(send("PUT", play, body).status, 401);
    }

    // Read before the shot is played, because call() replaces the stored stamp as soon as the shot
    // is accepted.
    const long long luBefore = lu[shooter.id];
    ASSERT_EQ(call(shooter, "PUT", play, good).status, 200);
    // The same call again with the stamp from before it, as a re-sent shot comes.
    Json::Value again = good;
    again.removeMember("guideline_type");
    again["lu"] = Json::Int64(luBefore);
    m = record(a, id);
    // The expected error depends on the shot: if the shooter keeps the turn, the old stamp is what
    // refuses the second call; if the turn has passed on, the call is out of turn.
    expectRefused(shooter, again, 409, m["cui"].asInt64() == shooter.id ? SHOT_OUT_OF_DATE : NOT_YOUR_TURN, "re-sent");

    ASSERT_EQ(call(waiter, "PUT", "/forfeit/" + std::to_string(id)).status, 200);
    m = record(a, id);
    EXPECT_EQ(m["ms"].asInt() / 100, 4) << "forfeited";
    EXPECT_EQ(m["wui"].asInt64(), shooter.id);
    expectRefused(shooter, aimedShot(m, shooter.id, random), 409, ACTION_NOT_ALLOWED, "a finished match");
}

// Sends the same break twice, differing only in where the cue ball lies by one unit. The refused
// call leaves the stored stamp alone, so the second can go out with it.
TEST_F(MatchRoutesTest, ABreakFromTheRackedSpotIsNoPlacement) {
    Player a = guest(), b = guest();
    Json::Value invite;
    invite["id"] = Json::Int64(b.id);
    const long long id = call(a, "POST", "/quick_start_match_with_id", invite).json["id"].asInt64();
    ASSERT_EQ(call(b, "PUT", "/accept/" + std::to_string(id)).status, 200);
    const Json::Value m = record(a, id);
    const Player shooter = m["cui"].asInt64() == a.id ? a : b;
    std::mt19937_64 random(3);
    Json::Value shot = aimedShot(m, shooter.id, random);
    const std::string play = "/play/" + std::to_string(id);
    // Ball 0 of the rack is the cue ball. The exact coordinates are used again below, as the spot
    // must match the rack's.
    const TablePoint racked = ShotTable::rack()[0];

    // Placed beside the rack's spot, the ball's centre is outside the breaking area: refused.
    shot["cue_x"] = racked.x - 1;
    shot["cue_y"] = racked.y;
    EXPECT_EQ(call(shooter, "PUT", play, shot).status, 422);
    // Left where the rack put it, as a player who does not move it sends it: taken.
    shot["cue_x"] = racked.x;
    shot["cue_y"] = racked.y;
    const Reply r = call(shooter, "PUT", play, shot);
    EXPECT_EQ(r.status, 200) << r.body;
}

TEST_F(MatchRoutesTest, RandomPairingRejectReplaysAndTheList) {
    Player a = guest(), b = guest();
    Reply waiting = call(a, "POST", "/start_match_with_random");
    ASSERT_EQ(waiting.status, 200);
    EXPECT_TRUE(waiting.json["q"].asBool()) << "nobody else waits yet";
    EXPECT_TRUE(call(a, "GET", "/matches").json["q"].asBool());
    Reply paired = call(b, "POST", "/start_match_with_random");
    ASSERT_EQ(paired.status, 200) << paired.body;
    const long long id = paired.json["id"].asInt64();
    EXPECT_EQ(record(a, id)["ms"].asInt(), 201) << "a random match starts at the break";
    // The pairing also takes the first player out of the queue, though that player made no further
    // call to join.
    EXPECT_FALSE(call(a, "GET", "/matches").json["q"].asBool());

    // Three shots, then the replays from the second player's side.
    std::mt19937_64 random(21);
    for (int shot = 0; shot < 3; ++shot) {
        Json::Value m = record(a, id);
        ASSERT_TRUE(inPlay(m));
        Player& p = m["cui"].asInt64() == a.id ? a : b;
        ASSERT_EQ(call(p, "PUT", "/play/" + std::to_string(id), aimedShot(m, p.id, random)).status, 200);
    }
    Json::Value q;
    q["id"] = std::to_string(id);
    Json::Value full = call(b, "GET", "/full_replay_moves", q).json;
    ASSERT_EQ(full["mv"].size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(full["mv"][i]["mn"].asInt(), i + 1);
    // The positions before the break hold the cue ball and the fifteen others.
    EXPECT_EQ(full["mv"][0]["bp"].size(), 16u);
    // The move number stays in q and also goes along with the request for the opponent's moves
    // below.
    q["move_num"] = "3";
    Json::Value earlier = call(b, "GET", "/replay_moves", q).json;
    ASSERT_EQ(earlier["mv"].size(), 2u) << "the moves before move 3";
    EXPECT_EQ(earlier["mv"][0]["mn"].asInt(), 1);
    Json::Value m = record(b, id);
    Json::Value opponent = call(b, "GET", "/opponent_replay_moves", q).json;
    for (const Json::Value& move : opponent["mv"]) EXPECT_EQ(move["ui"].asInt64(), a.id);
    // The record names the first and last of these moves, both included: 2 to 3 means two moves,
    // while a first move of 0 means there are none.
    EXPECT_EQ(static_cast<int>(opponent["mv"].size()),
              m["osm"].asInt() == 0 ? 0 : m["ofm"].asInt() - m["osm"].asInt() + 1);

    // The list: whole records for what changed after the stamp, counters for the rest.
    Json::Value list = call(a, "GET", "/matches").json;
    ASSERT_EQ(list["m"].size(), 1u);
    EXPECT_TRUE(list["m"][0].isMember("ms"));
    Json::Value since;
    since["lu"] = std::to_string(list["lu"].asInt64());
    Json::Value quiet = call(a, "GET", "/matches", since).json;
    // Nothing happened after the stamp, so the match is still listed by its id but without the
    // fields of a whole record.
    EXPECT_FALSE(quiet["m"][0].isMember("ms"));
    EXPECT_EQ(quiet["m"][0]["id"].asInt64(), id);

    // An invitation declined.
    Json::Value invite;
    invite["id"] = Json::Int64(b.id);
    const long long offered = call(a, "POST", "/quick_start_match_with_id", invite).json["id"].asInt64();
    ASSERT_EQ(call(b, "PUT", "/reject/" + std::to_string(offered)).status, 200);
    EXPECT_EQ(record(a, offered)["ms"].asInt(), 501);
    // A declined invitation is final: the invited player cannot accept it afterwards.
    EXPECT_EQ(call(b, "PUT", "/accept/" + std::to_string(offered)).status, 409);
    Json::Value unknown;
    unknown["login"] = "nobody-here";
    EXPECT_EQ(call(a, "POST", "/start_match_with_login", unknown).json["error"].asInt(), PLAYER_NOT_FOUND);
}

TEST_F(MatchRoutesTest, RestartKeepsEveryAnsweredShotAndTheComputerPlaysWhatItOwes) {
    Player me = guest();
    // Seeded so that the player breaks and the computer owes the next turn.
    long long id = 0;
    Json::Value m;
    std::mt19937_64 random(4);
    // Starts new matches until one has the player to move, twenty at most. The loop stops right
    // there, so m is still the record of the match whose id is kept.
    for (int attempt = 0; attempt < 20 && id == 0; ++attempt) {
        Reply started = call(me, "POST", "/start_match_with_bot");
        m = record(me, started.json["id"].asInt64());
        if (m["cui"].asInt64() == me.id) id = started.json["id"].asInt64();
    }
    ASSERT_NE(id, 0);
    // The computer waits a minute, so it cannot play before the restart.
    stop();
    settings.match.computerDelay = std::chrono::minutes(1);
    start();
    // Keeps the placement and cue of an aimed break; only the force is replaced below.
    Json::Value soft = aimedShot(m, me.id, random);
    // A break too soft to reach the rack: a foul that hands the turn to the computer.
    soft["force_x"] = 1.0;
    soft["force_y"] = 0.0;
    // A break that fouls hands the turn to the computer whatever drops.
    soft["force_x"] = 1.0;
    soft["force_y"] = 0.0;
    ASSERT_EQ(call(me, "PUT", "/play/" + std::to_string(id), soft).status, 200);
    const Json::Value before = record(me, id);
    // The restart below proves something only if the computer owes a turn at this point.
    ASSERT_NE(before["cui"].asInt64(), me.id);
    stop();
    settings.match.computerDelay = std::chrono::milliseconds(0);
    start();
    // The computer may have played before this read, so the count can be higher but must not be
    // lower: the answered shot was kept.
    EXPECT_EQ(record(me, id)["lmn"].asInt() >= before["lmn"].asInt(), true);
    Json::Value q;
    q["id"] = std::to_string(id);
    Json::Value full = call(me, "GET", "/full_replay_moves", q).json;
    ASSERT_GE(full["mv"].size(), 1u);
    EXPECT_EQ(full["mv"][0]["fx"].asString(), "1");
    // The computer's owed turn is played after the restart; its push reaches the player.
    bool heard = false;
    // Messages about the other matches started above may come first, so polling goes on until one
    // names this match, with a limit in case none does.
    for (int polls = 0; polls < 50 && !heard; ++polls) {
        const Reply pushed = poll(me.token);
        for (const Json::Value& message : pushed.json["messages"])
            heard = heard || message["mid"].asString() == std::to_string(id);
    }
    std::string lines;
    for (const std::string& line : logCopy())
        if (line.find("computer") != std::string::npos || line.find("error") != std::string::npos) lines += line + "\n";
    EXPECT_TRUE(heard) << lines;
    // The message alone is not enough: the computer's move must also be stored with the match.
    EXPECT_GT(record(me, id)["lmn"].asInt(), before["lmn"].asInt());
}

// Many clients at once: every call answered, none refused, no shot lost.
TEST_F(MatchRoutesTest, HundredClientsAtOnce) {
    // Each thread signs up its own guest, starts a match and plays one shot if it has the turn.
    // The threads do not use call(), which would write the shared stamps without a lock, and they
    // count failures instead of asserting, so the checks run on the test's thread after the join.
    constexpr int CLIENTS = 100;
    std::atomic<int> failures{0}, shots{0};
    std::mutex problemsMutex;
    std::vector<std::string> problems;
    // Notes a failed call from any thread. Without an answer the result is empty and has no status
    // to read, so the transport error is reported instead.
    auto failed = [&](const char* what, const httplib::Result& r) {
        ++failures;
        std::lock_guard<std::mutex> lock(problemsMutex);
        problems.push_back(std::string(what) + ": " + (r ? std::to_string(r->status) + " " + r->body : httplib::to_string(r.error())));
    };
    std::vector<std::thread> clients;
    for (int c = 0; c < CLIENTS; ++c) {
        // The number c is captured by value because the loop changes it. The rest is captured by
        // reference, which holds because the threads are joined before these variables go away.
        clients.emplace_back([&, c] {
            httplib::Client http("127.0.0.1", port);
            // A long wait, since a call may have to queue behind those of the other clients.
            http.set_read_timeout(60, 0);
            auto body = [](Json::Value v) {
                v["api"] = API;
                return compact(v);
            };
            Json::Value guest;
            guest["user"]["language"] = "en";
            httplib::Result signedUp = http.Post("/users/sign_up_guest", body(guest), "application/json");
            if (!signedUp || signedUp->status != 200) {
                failed("sign-up", signedUp);
                return;
            }
            Json::Value me = toReply(signedUp).json;
            Json::Value auth;
            auth["auth_token"] = me["auth_token"];
            httplib::Result started = http.Post("/start_match_with_bot", body(auth), "application/json");
            if (!started || started->status != 200) {
                failed("start", started);
                return;
            }
            Json::Value answer = toReply(started).json;
            const std::string id = std::to_string(answer["id"].asInt64());
            httplib::Result got = http.Get("/matches/" + id + "?api=20&auth_token=" + me["auth_token"].asString());
            if (!got || got->status != 200) {
                failed("match", got);
                return;
            }
            Json::Value m = toReply(got).json;
            // The computer breaks, or its break already ended the match (the black potted).
            if (m["cui"].asInt64() != me["id"].asInt64() || m["ms"].asInt() / 100 != 2) return;
            // A generator for each client, seeded with its number: no state is shared between
            // threads and each client's sequence is repeatable.
            std::mt19937_64 random(c);
            Json::Value shot = aimedShot(m, me["id"].asInt64(), random);
            shot["auth_token"] = me["auth_token"];
            // Passes on the stamp from the start of the match by hand, as call() does in the other
            // tests.
            shot["lu"] = answer["lu"];
            httplib::Result played = http.Put("/play/" + id, body(shot), "application/json");
            if (!played || played->status != 200) {
                failed("play", played);
                return;
            }
            ++shots;
        });
    }
    // After the join no thread writes any more, so the list of problems can be read below without
    // its lock.
    for (std::thread& t : clients) t.join();
    std::string serverErrors;
    for (const std::string& line : logCopy())
        if (line.find("error") != std::string::npos || line.find(" 5") != std::string::npos) serverErrors += line + "\n";
    EXPECT_EQ(failures.load(), 0) << (problems.empty() ? "" : problems.front()) << "\n" << serverErrors.substr(0, 2000);
    // Guards against a run in which no client ever had the turn, which would pass without a single
    // shot played.
    EXPECT_GT(shots.load(), 0);
}

}  // namespace
}  // namespace server
