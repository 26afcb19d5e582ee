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

using WireDeterminismTest = MatchFixture;

// Random strikes from the positions the server holds, sent as a client sends them; each answer's
// end positions must be what the client's own table makes of the replayed move, to the bit.
TEST_F(WireDeterminismTest, ServerAndClientTablesAgreeOnEveryBit) {
    const long long a = newUser("alice"), b = newUser("bobby");
    const long long viewer = a;
    ClientTable client(service->configMembers(viewer)["gc"]);
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int SHOTS = 1000;
    long long matchId = 0;
    int compared = 0;
    while (compared < SHOTS) {
        MatchRecord m = matchId ? matchOf(matchId) : MatchRecord{};
        if (matchId == 0 || !inPlay(m)) {
            ServiceAnswer started = service->startWithId(a, b);
            ASSERT_EQ(started.status, 200);
            matchId = started.body["id"].asInt64();
            ASSERT_EQ(service->accept(b, matchId).status, 200);
            m = matchOf(matchId);
        }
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
        ++compared;
    }
}

}  // namespace
}  // namespace server
