// The game server's match play: shots simulated and judged per second on one core, the
// computer's decision time, and 200 clients playing the computer at once over loopback, the
// server in a process of its own, with the 99th percentile of the time the computer takes to
// answer beyond its configured delay.
#include <benchmark/benchmark.h>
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

#include "BenchClient.h"
#include "ServerProcess.h"
#include "physics/Engine.h"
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

// The direction is uniform over the full circle and the force lies between 300 and 1900. The cue
// ball is played from where it lies in the given layout, so these strikes never use ball in hand.
// The result depends only on the layout and the generator's state, so a fixed seed repeats the
// same shots.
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
    // Built once, at the first call, and shared by both benchmarks below. The fixed seed gives the
    // same list in every run, which keeps their results comparable.
    static const std::vector<EightBallRules::Turn> list = [] {
        std::vector<EightBallRules::Turn> turns;
        std::mt19937_64 random(7);
        EightBallRules::Turn turn;
        turn.balls = ShotTable::rack();
        // Only positions a shot leaves behind are kept, so the opening rack itself is not in the
        // list, and a shot that ends the game adds nothing to the 64.
        while (turns.size() < 64) {
            EightBallRules::Decision d = EightBallRules::decide(turn, ShotTable::simulate(turn.balls, randomStrike(turn.balls, random)));
            if (d.gameOver) {
                // A fresh Turn also drops the finished game's groups, which would otherwise be
                // carried into the new rack.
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

// Strikes on those tables, each with the table time it takes to rest: played as the server's table
// plays it (one-second frames, at most a minute), on an engine of its own.
struct DrawnShot {
    const EightBallRules::Turn* turn;
    Strike strike;
    double tableSeconds;
};

const std::vector<DrawnShot>& drawnShots() {
    static const std::vector<DrawnShot> list = [] {
        std::vector<DrawnShot> shots;
        std::mt19937_64 random(1);
        pool::Engine engine;
        for (size_t i = 0; i < 256; ++i) {
            const EightBallRules::Turn& turn = positions()[i % positions().size()];
            const Strike strike = randomStrike(turn.balls, random);
            engine.configure(const_cast<pool::GameConfig*>(&ShotTable::config()));
            std::vector<cpVect> balls;
            for (const server::TablePoint& p : turn.balls) balls.push_back(cpv(p.x, p.y));
            balls[0] = cpv(strike.cueBall.x, strike.cueBall.y);
            engine.configureBalls(balls, std::vector<pool::QuaternionDouble>(balls.size()));
            engine.setCueBallPos(balls[0]);
            engine.hit(cpv(strike.forceX, strike.forceY), strike.cueAngle, strike.spinRadius, strike.spinAngle,
                       strike.maxSpin, balls[0]);
            int frames = 0;
            for (; frames < ShotTable::FULL_SECONDS && !engine.isDone(); ++frames) engine.play(1.0f);
            const double played = frames - static_cast<double>(engine.getTimeAccumulator());
            shots.push_back({&turn, strike, std::round(played / pool::Engine::STEP) * pool::Engine::STEP});
        }
        return shots;
    }();
    return list;
}

// Shots per core-second, and the processor time per second of table time the shots take to rest.
void BM_ShotSimulatedAndJudged(benchmark::State& state) {
    const std::vector<DrawnShot>& shots = drawnShots();  // drawn before the timing starts
    size_t i = 0;
    double tableSeconds = 0;
    for (auto _ : state) {
        const DrawnShot& shot = shots[i++ % shots.size()];
        EightBallRules::Decision d = EightBallRules::decide(*shot.turn, ShotTable::simulate(shot.turn->balls, shot.strike));
        benchmark::DoNotOptimize(d);
        tableSeconds += shot.tableSeconds;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["table_s_per_shot"] = tableSeconds / static_cast<double>(state.iterations());
    // Processor time per second of table time: the rate of table time, inverted.
    state.counters["cpu_per_table_s"] =
        benchmark::Counter(tableSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShotSimulatedAndJudged)->Unit(benchmark::kMillisecond);

void BM_ComputerDecision(benchmark::State& state) {
    std::mt19937_64 random(3);
    // Each decision is timed by hand as well, because the median and the 90th percentile need the
    // single times and not their mean.
    std::vector<double> millis;
    size_t i = 0;
    double playedOut = 0, firstLooks = 0;
    const server::CueInfo& cue = *server::CueCatalogue::find(server::CueCatalogue::COMPUTER_CUE_ID);
    for (auto _ : state) {
        const EightBallRules::Turn& turn = positions()[i++ % positions().size()];
        auto start = std::chrono::steady_clock::now();
        // i is already one past the position in use, so the flag is true for positions 3, 7, 11
        // and so on. As 64 is a multiple of 4, each position gets the same flag on every lap.
        server::ComputerOpponent::Choice choice = server::ComputerOpponent::choose(turn, i % 4 == 0, cue, 0.3, random);
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        playedOut += choice.simulations;
        firstLooks += choice.firstLooks;
        benchmark::DoNotOptimize(choice);
    }
    state.counters["played_out_per_turn"] = playedOut / static_cast<double>(millis.size());
    state.counters["first_looks_per_turn"] = firstLooks / static_cast<double>(millis.size());
    state.counters["median_ms"] = bench::percentile(millis, 0.5);
    state.counters["p90_ms"] = bench::percentile(millis, 0.9);
}
// A fixed 200 turns makes three laps of the 64 positions and 8 more, so the averages of two runs
// cover the same turns.
BENCHMARK(BM_ComputerDecision)->Unit(benchmark::kMillisecond)->Iterations(200);

// 200 clients play the computer at once, the server in a process of its own and each client
// aiming its own shots in this one, as a device does. What the players wait for: from the answer
// to their shot to seeing their turn again, less the computer's configured delay before each of
// its shots in between; and the processor time the server took for it.
void BM_ComputerUnderLoad(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const auto duration = std::chrono::seconds(15);
    for (auto _ : state) {
        bench::BenchFolder folder("server-bench-computer");
        server::Settings settings;
        settings.databasePath = folder.path() + "/server.db";
        settings.log = [](const std::string&) {};
        // Read from the same settings the server is started with, so the delay taken off the waits
        // below is the one configured there.
        const std::chrono::milliseconds delay = settings.match.computerDelay;
        bench::ServerProcess process(settings);
        if (process.port() < 0) return state.SkipWithError("the server did not start");

        std::mutex mutex;
        std::vector<double> waits;
        std::atomic<long long> shots{0}, failures{0}, matches{0};
        std::atomic<bool> done{false};
        std::vector<std::thread> threads;
        const bench::Clock::time_point started = bench::Clock::now();
        for (int c = 0; c < clients; ++c) {
            // c is captured by value because the loop changes it while the threads start. The rest
            // is captured by reference and outlives the threads, which are joined before the
            // iteration ends.
            threads.emplace_back([&, c] {
                bench::BenchClient client(process.port());
                std::mt19937_64 random(static_cast<unsigned long long>(c) + 11);
                if (!client.signUpGuest()) return void(++failures);
                // Kept per thread and merged once at the end, so that clients do not contend for
                // the mutex while they play.
                std::vector<double> mine;
                long long match = 0, lu = 0;
                int movesAfterMine = -1;  // the move number of the player's own last shot; -1: none
                bench::Clock::time_point answered;
                while (!done) {
                    if (match == 0) {
                        bench::BenchClient::Answer a = client.call("POST", "/start_match_with_bot");
                        if (a.status != 200) return void(++failures);
                        match = a.json["id"].asInt64();
                        lu = a.json["lu"].asInt64();
                        movesAfterMine = -1;
                        ++matches;
                    }
                    bench::BenchClient::Answer m = client.call("GET", "/matches/" + std::to_string(match));
                    if (m.status != 200) return void(++failures);
                    const int ms = m.json["ms"].asInt();
                    // The hundreds of the state tell whether play goes on: 203 / 100 is 2, a
                    // running match, and any other result counts as over.
                    const bool over = ms / 100 != 2;
                    const bool myTurn = m.json["cui"].asInt64() == client.id;
                    if (movesAfterMine >= 0 && (myTurn || over)) {
                        // With lmn at 4 before the player's shot, movesAfterMine is 5; if lmn is 7
                        // when the turn returns, the computer took 2 shots. At a delay of 1000 ms
                        // each, 2600 ms of waiting counts as 600. When the player keeps the turn
                        // the difference is 0 and no wait is recorded.
                        const int computerShots = m.json["lmn"].asInt() - movesAfterMine;
                        if (computerShots > 0)
                            mine.push_back(bench::millisSince(answered) - static_cast<double>(computerShots * delay.count()));
                        // Cleared so that a wait is counted once, even if the shot that follows is
                        // refused and the match is fetched again.
                        movesAfterMine = -1;
                    }
                    if (over) {
                        match = 0;
                        continue;
                    }
                    if (!myTurn) {
                        // The answer is not looked at: whatever ends the poll, the next pass
                        // fetches the match and judges from that.
                        client.poll();  // the computer's shot comes with a push message
                        continue;
                    }
                    std::this_thread::sleep_for(bench::thinkingTime(random));
                    Json::Value shot = bench::aimedShot(m.json, client.id, random);
                    shot["lu"] = Json::Int64(lu);
                    bench::BenchClient::Answer played = client.call("PUT", "/play/" + std::to_string(match), shot);
                    if (played.status != 200) {
                        ++failures;
                        // The match and lu stay as they were, so the next pass fetches the record
                        // and aims anew.
                        continue;
                    }
                    ++shots;
                    lu = played.json["lu"].asInt64();
                    // Taken after the answer to the shot, so neither the thinking time nor the
                    // judging of the player's own shot is part of the wait.
                    answered = bench::Clock::now();
                    movesAfterMine = m.json["lmn"].asInt() + 1;
                }
                client.closePoll();
                std::lock_guard<std::mutex> lock(mutex);
                waits.insert(waits.end(), mine.begin(), mine.end());
            });
        }
        std::this_thread::sleep_for(duration);
        done = true;
        for (std::thread& t : threads) t.join();
        // Threads look at done only between passes and may still finish a poll or a shot, so the
        // time is taken after the joins to cover every shot counted.
        const double seconds = std::chrono::duration<double>(bench::Clock::now() - started).count();
        process.stop();
        state.counters["player_shots_per_s"] = static_cast<double>(shots.load()) / seconds;
        // Counts waits, not shots: several computer shots in a row make one entry.
        state.counters["computer_turns"] = static_cast<double>(waits.size());
        state.counters["beyond_delay_p50_ms"] = bench::percentile(waits, 0.5);
        state.counters["beyond_delay_p99_ms"] = bench::percentile(waits, 0.99);
        state.counters["matches"] = static_cast<double>(matches.load());
        // What the machine must give the server for this load, whatever else runs beside it.
        state.counters["server_cores_used"] = process.cpuSeconds() / seconds;
        state.counters["server_cpu_ms_per_player_shot"] =
            shots > 0 ? 1000 * process.cpuSeconds() / static_cast<double>(shots.load()) : 0;
        state.counters["failures"] = static_cast<double>(failures.load());
    }
}
// One iteration is a whole 15-second run. Real time is used because the main thread mostly sleeps
// and its processor time would say nothing.
BENCHMARK(BM_ComputerUnderLoad)->Arg(20)->Arg(200)->ArgNames({"clients"})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
