// The game server's match play: shots simulated and judged per second on one core, the
// computer's decision time, and 100 clients playing matches against the computer at once over
// loopback with the 99th percentile of the answer times.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

#include "server/ComputerOpponent.h"
#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"
#include "server/Server.h"
#include "server/ShotTable.h"

namespace {

using server::BallLayout;
using server::EightBallRules;
using server::ShotTable;
using server::Strike;

server::Strike randomStrike(const BallLayout& balls, std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double angle = unit(random) * 6.283185307179586, force = 300 + unit(random) * 1600;
    Strike s;
    s.forceX = std::cos(angle) * force;
    s.forceY = std::sin(angle) * force;
    s.spinRadius = unit(random) * 0.5;
    s.spinAngle = (unit(random) - 0.5) * 6.283185307179586;
    s.cueBall = balls[0];
    s.maxSpin = server::CueCatalogue::find(1)->maxSpin();
    return s;
}

// Tables as they stand during matches: the rack, then random shots from it.
const std::vector<EightBallRules::Turn>& positions() {
    static const std::vector<EightBallRules::Turn> list = [] {
        std::vector<EightBallRules::Turn> turns;
        std::mt19937_64 random(7);
        EightBallRules::Turn turn;
        turn.balls = ShotTable::rack();
        while (turns.size() < 64) {
            EightBallRules::Decision d = EightBallRules::decide(turn, ShotTable::simulate(turn.balls, randomStrike(turn.balls, random)));
            if (d.gameOver) {
                turn = EightBallRules::Turn();
                turn.balls = ShotTable::rack();
                continue;
            }
            turn.balls = d.next;
            turn.shooterGroup = d.shooterGroup;
            turn.otherGroup = d.otherGroup;
            turns.push_back(turn);
        }
        return turns;
    }();
    return list;
}

void BM_ShotSimulatedAndJudged(benchmark::State& state) {
    std::mt19937_64 random(1);
    size_t i = 0;
    for (auto _ : state) {
        const EightBallRules::Turn& turn = positions()[i++ % positions().size()];
        EightBallRules::Decision d = EightBallRules::decide(turn, ShotTable::simulate(turn.balls, randomStrike(turn.balls, random)));
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShotSimulatedAndJudged)->Unit(benchmark::kMillisecond);

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(std::min<double>(values.size() - 1, p * values.size()))];
}

void BM_ComputerDecision(benchmark::State& state) {
    std::mt19937_64 random(3);
    std::vector<double> millis;
    size_t i = 0;
    const server::CueInfo& cue = *server::CueCatalogue::find(server::CueCatalogue::COMPUTER_CUE_ID);
    for (auto _ : state) {
        const EightBallRules::Turn& turn = positions()[i++ % positions().size()];
        auto start = std::chrono::steady_clock::now();
        server::ComputerOpponent::Choice choice = server::ComputerOpponent::choose(turn, i % 4 == 0, cue, 0.3, random);
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(choice);
    }
    state.counters["median_ms"] = percentile(millis, 0.5);
    state.counters["p90_ms"] = percentile(millis, 0.9);
}
BENCHMARK(BM_ComputerDecision)->Unit(benchmark::kMillisecond)->Iterations(200);

Json::Value parse(const std::string& body) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    reader->parse(body.data(), body.data() + body.size(), &value, &errors);
    return value;
}

std::string text(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

double fromText(const Json::Value& v) { return std::strtod(v.asCString(), nullptr); }

// 100 clients at once: each signs up, starts a match against the computer and plays its turns.
void BM_HundredClients(benchmark::State& state) {
    constexpr int CLIENTS = 100;
    constexpr int SHOTS = 5;
    for (auto _ : state) {
        std::string dir = (std::filesystem::temp_directory_path() / "pool-server-bench-XXXXXX").string();
        if (!mkdtemp(dir.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        server::Settings settings;
        settings.databasePath = dir + "/server.db";
        settings.passwordCost = server::PasswordCost::lowest();
        settings.pushHold = std::chrono::milliseconds(500);
        settings.match.computerDelay = std::chrono::milliseconds(0);
        settings.log = [](const std::string&) {};
        auto srv = std::make_unique<server::Server>(settings);
        const int port = srv->bind();
        std::thread serving([&] { srv->listen(); });

        std::mutex mutex;
        std::vector<double> millis;
        std::atomic<int> errors{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < CLIENTS; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client http("127.0.0.1", port);
                http.set_read_timeout(30, 0);
                std::mt19937_64 random(c);
                auto timed = [&](const std::string& method, const std::string& path, Json::Value body) {
                    body["api"] = 20;
                    auto start = std::chrono::steady_clock::now();
                    httplib::Result r = method == "GET"
                                            ? http.Get(path + "?api=20&auth_token=" + body.get("auth_token", "").asString())
                                            : method == "PUT" ? http.Put(path, text(body), "application/json")
                                                              : http.Post(path, text(body), "application/json");
                    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                    if (!r || r->status != 200) {
                        ++errors;
                        return Json::Value();
                    }
                    // A push poll is held until a message comes: its time is no answer time.
                    std::lock_guard<std::mutex> lock(mutex);
                    if (path != "/push/poll") millis.push_back(ms);
                    return parse(r->body);
                };
                Json::Value guest(Json::objectValue);
                guest["user"]["language"] = "en";
                Json::Value me = timed("POST", "/users/sign_up_guest", guest);
                const std::string token = me["auth_token"].asString();
                const long long id = me["id"].asInt64();
                Json::Value auth(Json::objectValue);
                auth["auth_token"] = token;
                Json::Value started = timed("POST", "/start_match_with_bot", auth);
                const long long match = started["id"].asInt64();
                long long lu = started["lu"].asInt64();
                int shots = 0;
                for (int step = 0; step < 200 && shots < SHOTS; ++step) {
                    Json::Value m = timed("GET", "/matches/" + std::to_string(match), auth);
                    const int ms = m["ms"].asInt();
                    if (ms / 100 != 2) break;
                    if (m["cui"].asInt64() != id) {
                        timed("GET", "/push/poll", auth);
                        continue;
                    }
                    EightBallRules::Turn turn;
                    for (int i = 0; i < 16; ++i) {
                        const Json::Value& b = m["bp"][i];
                        turn.balls[i] = b.isMember("x") ? server::TablePoint{fromText(b["x"]), fromText(b["y"])}
                                                        : server::TablePoint{server::OFF_TABLE, server::OFF_TABLE};
                    }
                    turn.breakShot = ms % 100 == 1;
                    turn.shooterGroup = m["cug"].asInt();
                    Strike s = server::ComputerOpponent::choose(turn, ms % 100 == 2, *server::CueCatalogue::find(1), 0.3, random).strike;
                    Json::Value shot = auth;
                    shot["cue_id"] = 1;
                    shot["force_x"] = s.forceX;
                    shot["force_y"] = s.forceY;
                    shot["cue_angle"] = 0.0;
                    shot["spin_radius"] = s.spinRadius;
                    shot["spin_angle"] = s.spinAngle;
                    shot["cue_x"] = s.cueBall.x;
                    shot["cue_y"] = s.cueBall.y;
                    shot["guideline_type"] = -100;
                    shot["lu"] = Json::Int64(lu);
                    Json::Value answer = timed("PUT", "/play/" + std::to_string(match), shot);
                    lu = answer["lu"].asInt64();
                    ++shots;
                }
            });
        }
        for (std::thread& t : clients) t.join();
        srv->stop();
        serving.join();
        srv.reset();
        std::filesystem::remove_all(dir);
        state.counters["requests"] = static_cast<double>(millis.size());
        state.counters["errors"] = errors.load();
        state.counters["p50_ms"] = percentile(millis, 0.5);
        state.counters["p99_ms"] = percentile(millis, 0.99);
    }
}
BENCHMARK(BM_HundredClients)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
