// The game server on loopback under many clients, the server in a process of its own (so the
// clients' threads take none of its time):
// - BM_ServerUnderLoad: 200 clients, each with its own account, its push poll held by the server
//   (200 held polls) and a kept-alive connection for its calls (session checks and the status
//   document, with a sign-up at the real hash cost now and then). Calls per second and p50/p99
//   answer times of the calls that hash nothing and of the sign-ups; sign-ups refused 429 past
//   the hashes in flight are counted apart.
// - BM_SignIn: one sign-in at a time against one of 2,000 accounts, with the right password, a
//   wrong one and an unknown login: the three should cost alike.
// - BM_ShotsWhileSigningIn: 100 clients signing in to their own accounts without pause while 20
//   others play the computer for 30 s: the shots' p50/p99 answer times, which the hashes must not
//   hold up, from the server's start on.
#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "BenchClient.h"
#include "ServerProcess.h"
#include "server/Crypto.h"
#include "server/Store.h"

namespace {

using bench::BenchClient;
using bench::Clock;

server::Settings benchSettings(const bench::BenchFolder& folder) {
    server::Settings settings;
    settings.databasePath = folder.path() + "/server.db";
    settings.log = [](const std::string&) {};
    return settings;
}

// Accounts "player0" .. made straight in the store before the server starts, all with one
// password hashed once at the real cost (a sign-in checks it at that cost).
void makeAccounts(const std::string& databasePath, int count) {
    server::Database database(databasePath);
    server::Store store(database);
    const std::string hash = server::Crypto::hashPassword("secret-pw", server::PasswordCost::standard());
    for (int i = 0; i < count; ++i) {
        const std::string name = "player" + std::to_string(i);
        store.createUser(name, name + "@example.org", hash, "en", nullptr);
    }
}

Json::Value signInBody(const std::string& login, const std::string& password) {
    Json::Value body;
    body["login"] = login;
    body["password"] = password;
    body["language"] = "en";
    return body;
}

void BM_ServerUnderLoad(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int signUpEvery = static_cast<int>(state.range(1));  // 0: none
    const auto duration = std::chrono::seconds(5);
    for (auto _ : state) {
        bench::BenchFolder folder("server-bench-load");
        server::Settings settings = benchSettings(folder);
        settings.pushHold = std::chrono::milliseconds(2000);
        bench::ServerProcess process(settings);
        if (process.port() < 0) return state.SkipWithError("the server did not start");

        std::mutex mutex;
        std::vector<double> plain, hashing;
        std::atomic<long long> polls{0}, busy{0}, failures{0};
        std::atomic<int> ready{0};
        std::atomic<bool> done{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                BenchClient client(process.port());
                if (!client.signUpGuest()) return void(++failures);
                std::thread pollLoop([&] {
                    while (!done && client.poll().status == 200) ++polls;
                });
                ++ready;
                while (ready < clients && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::vector<double> myPlain, myHashing;
                for (int i = 0; !done; ++i) {
                    const bool signUp = signUpEvery > 0 && i % signUpEvery == signUpEvery - 1;
                    BenchClient::Answer a;
                    if (signUp) {
                        Json::Value body;
                        // Appended, not "u" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on
                        // a literal prepended to a temporary string.
                        const std::string name =
                            std::string("u").append(std::to_string(c)).append("_").append(std::to_string(i));
                        body["user"]["username"] = name;
                        body["user"]["email"] = name + "@example.org";
                        body["user"]["password"] = "secret-pw";
                        body["user"]["password_confirmation"] = "secret-pw";
                        a = client.call("POST", "/users/sign_up", body);
                    } else if (i % 2) {
                        a = client.call("PUT", "/check_session/" + std::to_string(client.id));
                    } else {
                        a = client.call("GET", "/status");
                    }
                    if (a.status == 429) {
                        ++busy;
                        continue;
                    }
                    if (a.status != 200) {
                        ++failures;
                        continue;
                    }
                    (signUp ? myHashing : myPlain).push_back(a.ms);
                }
                client.closePoll();
                pollLoop.join();
                std::lock_guard<std::mutex> lock(mutex);
                plain.insert(plain.end(), myPlain.begin(), myPlain.end());
                hashing.insert(hashing.end(), myHashing.begin(), myHashing.end());
            });
        }
        while (ready + failures < clients) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Clock::time_point started = Clock::now();
        std::this_thread::sleep_for(duration);
        done = true;
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        for (std::thread& thread : threads) thread.join();
        process.stop();

        if (failures > 0) state.SkipWithError("calls failed");
        state.counters["held_polls"] = clients;
        state.counters["calls_per_s"] = static_cast<double>(plain.size() + hashing.size()) / seconds;
        state.counters["plain_p50_ms"] = bench::percentile(plain, 0.50);
        state.counters["plain_p99_ms"] = bench::percentile(plain, 0.99);
        state.counters["signup_per_s"] = static_cast<double>(hashing.size()) / seconds;
        state.counters["signup_p50_ms"] = bench::percentile(hashing, 0.50);
        state.counters["signup_p99_ms"] = bench::percentile(hashing, 0.99);
        state.counters["refused_429"] = static_cast<double>(busy.load());
        state.counters["polls_answered"] = static_cast<double>(polls.load());
        state.counters["failures"] = static_cast<double>(failures.load());
    }
}
BENCHMARK(BM_ServerUnderLoad)
    ->Args({200, 20})
    ->Args({200, 0})
    ->ArgNames({"clients", "signup_every"})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One sign-in against one of 2,000 accounts with the right password, a wrong one and an unknown
// login: the three should cost alike, so that the time tells nothing about which accounts exist.
void BM_SignIn(benchmark::State& state) {
    constexpr int ACCOUNTS = 2000;
    bench::BenchFolder folder("server-bench-signin");
    server::Settings settings = benchSettings(folder);
    settings.signInFailureLimit = 1 << 30;  // the benchmark fails on purpose, again and again
    makeAccounts(settings.databasePath, ACCOUNTS);
    bench::ServerProcess process(settings);
    if (process.port() < 0) return state.SkipWithError("the server did not start");
    BenchClient client(process.port());
    std::mt19937 random(5);
    for (auto _ : state) {
        const std::string account = "player" + std::to_string(random() % ACCOUNTS);
        Json::Value body = state.range(0) == 2 ? signInBody("nobody" + std::to_string(random()), "secret-pw")
                                               : signInBody(account, state.range(0) == 0 ? "secret-pw" : "wrong-pw");
        benchmark::DoNotOptimize(client.call("POST", "/users/sign_in", body).status);
    }
}
BENCHMARK(BM_SignIn)->DenseRange(0, 2)->ArgNames({"right_wrong_unknown"})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShotsWhileSigningIn(benchmark::State& state) {
    const int signingIn = static_cast<int>(state.range(0));
    constexpr int PLAYERS = 20;
    // About 570 shots: the 99th percentile is then the sixth-slowest shot, not the second.
    const auto duration = std::chrono::seconds(30);
    for (auto _ : state) {
        bench::BenchFolder folder("server-bench-shots");
        server::Settings settings = benchSettings(folder);
        settings.match.computerDelay = std::chrono::milliseconds(0);
        makeAccounts(settings.databasePath, signingIn);
        bench::ServerProcess process(settings);
        if (process.port() < 0) return state.SkipWithError("the server did not start");

        std::mutex mutex;
        std::vector<double> shots, signIns;
        std::atomic<long long> busy{0}, failures{0};
        std::atomic<bool> done{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < signingIn; ++c) {
            threads.emplace_back([&, c] {
                BenchClient client(process.port());
                const Json::Value body = signInBody("player" + std::to_string(c), "secret-pw");
                std::vector<double> mine;
                while (!done) {
                    BenchClient::Answer a = client.call("POST", "/users/sign_in", body);
                    if (a.status == 429) {
                        ++busy;
                        // As a client told to wait does, a little.
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    } else if (a.status == 200) {
                        mine.push_back(a.ms);
                    } else {
                        ++failures;
                    }
                }
                std::lock_guard<std::mutex> lock(mutex);
                signIns.insert(signIns.end(), mine.begin(), mine.end());
            });
        }
        for (int c = 0; c < PLAYERS; ++c) {
            threads.emplace_back([&, c] {
                BenchClient client(process.port());
                std::mt19937_64 random(static_cast<unsigned long long>(c) + 1);
                if (!client.signUpGuest()) return void(++failures);
                std::vector<double> mine;
                long long match = 0, lu = 0;
                while (!done) {
                    if (match == 0) {
                        BenchClient::Answer started = client.call("POST", "/start_match_with_bot");
                        if (started.status != 200) return void(++failures);
                        match = started.json["id"].asInt64();
                        lu = started.json["lu"].asInt64();
                    }
                    BenchClient::Answer m = client.call("GET", "/matches/" + std::to_string(match));
                    const int ms = m.json["ms"].asInt();
                    if (m.status != 200 || ms / 100 != 2) {
                        match = 0;
                        continue;
                    }
                    if (m.json["cui"].asInt64() != client.id) {
                        client.poll();  // the computer's shot comes with a push message
                        continue;
                    }
                    std::this_thread::sleep_for(bench::thinkingTime(random));
                    Json::Value shot = bench::aimedShot(m.json, client.id, random);
                    shot["lu"] = Json::Int64(lu);
                    BenchClient::Answer played = client.call("PUT", "/play/" + std::to_string(match), shot);
                    if (played.status == 200) {
                        mine.push_back(played.ms);
                        lu = played.json["lu"].asInt64();
                    } else {
                        ++failures;
                    }
                }
                std::lock_guard<std::mutex> lock(mutex);
                shots.insert(shots.end(), mine.begin(), mine.end());
            });
        }
        std::this_thread::sleep_for(duration);
        done = true;
        for (std::thread& thread : threads) thread.join();
        process.stop();

        state.counters["shots"] = static_cast<double>(shots.size());
        state.counters["server_cores_used"] = process.cpuSeconds() / std::chrono::duration<double>(duration).count();
        state.counters["shot_p50_ms"] = bench::percentile(shots, 0.50);
        state.counters["shot_p99_ms"] = bench::percentile(shots, 0.99);
        state.counters["signins"] = static_cast<double>(signIns.size());
        state.counters["signin_p50_ms"] = bench::percentile(signIns, 0.50);
        state.counters["signin_p99_ms"] = bench::percentile(signIns, 0.99);
        state.counters["refused_429"] = static_cast<double>(busy.load());
        state.counters["failures"] = static_cast<double>(failures.load());
    }
}
BENCHMARK(BM_ShotsWhileSigningIn)
    ->Arg(100)
    ->Arg(0)
    ->ArgNames({"signing_in"})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
