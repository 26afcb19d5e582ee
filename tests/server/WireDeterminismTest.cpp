#include <cstdlib>
#include <random>

#include "MatchFixture.h"
#include "physics/Engine.h"
#include "physics/GameConfig.h"

namespace server {
namespace {

double fromText(const Json::Value& v) { return std::strtod(v.asCString(), nullptr); }

// The client's side: its table built from the configuration answer's "gc" (each value read in
// single precision) and a shot replayed from a replay answer's move, as the client library does.
class ClientTable {
public:
    explicit ClientTable(const Json::Value& gc) {
        std::vector<std::pair<std::string, double>> entries;
        for (const Json::Value& e : gc["cf"])
            entries.emplace_back(e["n"].asString(), static_cast<double>(static_cast<float>(e["v"].asDouble())));
        config_ = pool::gameConfigFromNamedNumbers(entries);
        pool::recalibrateGameConfig(&config_);
    }

    std::vector<cpVect> replay(const Json::Value& move, double maxSpin) {
        pool::Engine& engine = pool::Engine::getInstance();
        engine.configure(&config_);
        std::vector<cpVect> positions;
        for (const Json::Value& ball : move["bp"]) positions.push_back(cpv(fromText(ball["x"]), fromText(ball["y"])));
        engine.configureBalls(positions, std::vector<pool::QuaternionDouble>(positions.size()));
        const cpVect cue = cpv(fromText(move["cx"]), fromText(move["cy"]));
        engine.setCueBallPos(cue);
        engine.hit(cpv(fromText(move["fx"]), fromText(move["fy"])), fromText(move["ca"]), fromText(move["sr"]),
                   fromText(move["sa"]), maxSpin, cue);
        for (int frame = 0; frame < 3600 && !engine.isDone(); ++frame) engine.play(1.0f / 60.0f);
        std::vector<cpVect> end;
        for (const auto& object : engine.getObjects())
            if (object->isType(pool::PhysicalObject::BALL))
                end.push_back(cpBodyGetPosition(cpShapeGetBody(object->getShape())));
        return end;
    }

private:
    pool::GameConfig config_;
};

// Shots compared: a few hundred in the default suite; POOL_WIRE_SHOTS=10000 runs the long form.
int shotsToCompare() {
    const char* asked = std::getenv("POOL_WIRE_SHOTS");
    const long value = asked ? std::strtol(asked, nullptr, 10) : 0;
    return value > 0 ? static_cast<int>(value) : 300;
}

constexpr int SHOTS_PER_MATCH = 50;

class WireDeterminismTest : public MatchFixture {
protected:
// Tables as they stand in real play: every position before a shot of matches played out between
// two players who aim as the computer does (and miss as it does), from the break to the black.
std::vector<MatchRecord> positionsFromMatches(long long a, long long b, size_t wanted) {
    std::vector<MatchRecord> positions;
    std::mt19937_64 random(77);
    long long matchId = 0;
    while (positions.size() < wanted) {
        std::optional<MatchRecord> m = matchId ? store->findMatch(matchId) : std::nullopt;
        if (!m || m->mode != 2 || m->rule < 1 || m->rule > 3) {
            ServiceAnswer started = service->startWithId(a, b);
            EXPECT_EQ(started.status, 200);
            matchId = started.body["id"].asInt64();
            EXPECT_EQ(service->accept(b, matchId).status, 200);
            m = store->findMatch(matchId);
        }
        positions.push_back(*m);
        const long long shooter = m->currentUser;
        std::mt19937_64 aim(random());
        Strike s = ComputerOpponent::choose(turnOf(*m), m->rule == EightBallRules::BALL_IN_HAND_RULE,
                                            *CueCatalogue::find(1), 0.3, aim)
                       .strike;
        Json::Value p = shotBody(s, 1, true);
        p["lu"] = Json::Int64(store->currentSeq());
        EXPECT_EQ(service->play(shooter, matchId, p).status, 200);
    }
    return positions;
}
};

// Random strikes (with a random cue-ball spot where the ball is in hand) from positions taken from
// real matches, sent as a client sends them; each answer's end positions must be what the
// client's own table makes of the replayed move, to the bit.
TEST_F(WireDeterminismTest, ServerAndClientTablesAgreeOnEveryBit) {
    const long long a = newUser("alice"), b = newUser("bobby");
    const long long viewer = a;
    ClientTable client(service->configMembers(viewer)["gc"]);
    const int shots = shotsToCompare();
    const std::vector<MatchRecord> positions =
        positionsFromMatches(a, b, std::max<size_t>(20, static_cast<size_t>(shots) / 20));
    long long matchId = 0;

    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const pool::GameConfig& table = ShotTable::config();
    int breaks = 0, inHand = 0;
    for (int compared = 0; compared < shots; ++compared) {
        // A fresh match now and then, so that none holds more moves than a match of real play.
        if (compared % SHOTS_PER_MATCH == 0) {
            ServiceAnswer started = service->startWithId(a, b);
            ASSERT_EQ(started.status, 200);
            matchId = started.body["id"].asInt64();
            ASSERT_EQ(service->accept(b, matchId).status, 200);
        }
        // The match is set to the position, as it stood in the match it was taken from.
        const MatchRecord& position = positions[static_cast<size_t>(compared) % positions.size()];
        MatchRecord m = matchOf(matchId);
        const long long expected = m.seq;
        m.mode = position.mode;
        m.winner = -1;
        m.balls = position.balls;
        m.rule = position.rule;
        m.groups = position.groups;
        m.currentUser = position.currentUser;
        store->transaction([&] {
            m.seq = store->nextSeq();
            ASSERT_TRUE(store->updateMatch(m, expected));
        });
        const long long shooter = m.currentUser;
        const double angle = unit(random) * 6.283185307179586;
        const double force = 200 + unit(random) * 1700;
        Json::Value p(Json::objectValue);
        p["cue_id"] = 1;
        p["force_x"] = std::cos(angle) * force;
        p["force_y"] = std::sin(angle) * force;
        p["cue_angle"] = 0.0;
        p["spin_radius"] = unit(random) * 0.5;
        p["spin_angle"] = (unit(random) - 0.5) * 6.283185307179586;
        p["guideline_type"] = -100;
        p["lu"] = Json::Int64(store->currentSeq());
        const bool breaking = m.rule == EightBallRules::START_RULE;
        if (breaking || m.rule == EightBallRules::BALL_IN_HAND_RULE) {
            const TablePoint wish{table.ball_positions[0].x + (unit(random) - 0.5) * 600,
                                  table.ball_positions[0].y + (unit(random) - 0.5) * 600};
            const TablePoint spot = ShotTable::nearestValidCueBallPosition(m.balls, wish, breaking);
            p["cue_x"] = spot.x;
            p["cue_y"] = spot.y;
            (breaking ? breaks : inHand) += 1;
        }
        ServiceAnswer answer = service->play(shooter, matchId, p);
        ASSERT_EQ(answer.status, 200) << answer.error;

        MatchRecord after = matchOf(matchId);
        Json::Value replay = service->lastReplayMove(viewer, matchId, after.lastMoveNum).body;
        ASSERT_EQ(replay["mv"].size(), 1u);
        const Json::Value& move = replay["mv"][0];
        std::vector<cpVect> end = client.replay(move, CueCatalogue::find(1)->maxSpin());
        ASSERT_EQ(end.size(), 16u);
        // The server's own answer for the match: a cue ball that went down is put back for the
        // next player, so it is compared only when it stayed up.
        const Json::Value record = service->match(viewer, matchId).body;
        for (int i = 0; i < 16; ++i) {
            const bool down = end[i].x == pool::Engine::OFF_TABLE && end[i].y == pool::Engine::OFF_TABLE;
            const Json::Value& ball = record["bp"][i];
            if (i == 0 && down) continue;
            ASSERT_TRUE(ball.isMember("x")) << "shot " << compared << " ball " << i;
            EXPECT_EQ(fromText(ball["x"]), end[i].x) << "shot " << compared << " ball " << i;
            EXPECT_EQ(fromText(ball["y"]), end[i].y) << "shot " << compared << " ball " << i;
        }
    }
    // The positions hold breaks and balls in hand as real matches do, not only open tables.
    EXPECT_GT(breaks, 0);
    EXPECT_GT(inHand, 0);
}

}  // namespace
}  // namespace server
