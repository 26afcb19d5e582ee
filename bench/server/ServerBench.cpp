// The game server on loopback under 100 concurrent clients: each keeps one connection alive for
// its calls (session checks and the status document, with a sign-up now and then) and another
// for its push poll, which the server holds. Reports calls per second and p50/p99 answer times of
// the calls that hash nothing and of the sign-ups, which hash a password at the real cost.
#include <benchmark/benchmark.h>
#include <json/reader.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "server/RawConnection.h"
#include "server/Server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}
std::string put(const std::string& path, const std::string& body) {
    std::string request = post(path, body);
    return "PUT" + request.substr(4);
}

double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

void BM_ServerUnderLoad(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int signUpEvery = static_cast<int>(state.range(1));  // 0: none
    const auto duration = std::chrono::seconds(3);
    std::string dir = std::filesystem::temp_directory_path() / ("server-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    for (auto _ : state) {
        server::Settings settings;
        settings.databasePath = dir + "/server.db";
        settings.pushHold = std::chrono::milliseconds(1000);
        settings.log = [](const std::string&) {};
        server::Server server(settings);
        const int port = server.bind();
        std::thread serving([&] { server.listen(); });

        std::mutex mutex;
        std::vector<double> plain, hashing;
        std::atomic<long long> polls{0};
        std::atomic<bool> failed{false};
        std::atomic<bool> done{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                server::RawConnection calls(port);
                std::string body;
                // A guest account for the session checks and the poll.
                calls.send(post("/users/sign_up_guest", R"({"api": 20})"));
                if (calls.readStatus(&body) != 200) return void(failed = true);
                Json::Value guest;
                Json::Reader().parse(body, guest);
                const std::string token = guest["auth_token"].asString();
                const std::string check = put("/check_session/" + std::to_string(guest["id"].asInt64()),
                                              R"({"api": 20, "auth_token": ")" + token + R"("})");
                const std::string pollRequest =
                    "GET /push/poll?api=20&auth_token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
                server::RawConnection poller(port);
                poller.send(pollRequest);
                std::thread pollLoop([&] {
                    while (!done && poller.readStatus() == 200) {
                        ++polls;
                        if (!done) poller.send(pollRequest);
                    }
                });

                std::vector<double> myPlain, myHashing;
                for (int i = 0; !done; ++i) {
                    const bool signUp = signUpEvery > 0 && i % signUpEvery == signUpEvery - 1;
                    std::string request =
                        signUp ? post("/users/sign_up", R"({"api": 20, "user": {"username": "u)" + std::to_string(c) +
                                                            "_" + std::to_string(i) + R"(", "email": "u)" +
                                                            std::to_string(c) + "_" + std::to_string(i) +
                                                            R"(@example.org", "password": "secret-pw", "password_confirmation": "secret-pw"}})")
                        : i % 2 ? check
                                : std::string("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                    auto started = Clock::now();
                    calls.send(request);
                    if (calls.readStatus() != 200) {
                        failed = true;
                        break;
                    }
                    double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
                    (signUp ? myHashing : myPlain).push_back(ms);
                }
                poller.close();
                pollLoop.join();
                std::lock_guard<std::mutex> lock(mutex);
                plain.insert(plain.end(), myPlain.begin(), myPlain.end());
                hashing.insert(hashing.end(), myHashing.begin(), myHashing.end());
            });
        }
        std::this_thread::sleep_for(duration);
        done = true;
        for (std::thread& thread : threads) thread.join();
        server.stop();
        serving.join();

        if (failed) state.SkipWithError("a call failed");
        const double seconds = std::chrono::duration<double>(duration).count();
        state.counters["calls_per_s"] = (plain.size() + hashing.size()) / seconds;
        state.counters["plain_p50_ms"] = percentile(plain, 0.50);
        state.counters["plain_p99_ms"] = percentile(plain, 0.99);
        state.counters["signup_per_s"] = hashing.size() / seconds;
        state.counters["signup_p50_ms"] = percentile(hashing, 0.50);
        state.counters["signup_p99_ms"] = percentile(hashing, 0.99);
        state.counters["polls_answered"] = static_cast<double>(polls.load());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ServerUnderLoad)
    ->Args({100, 20})
    ->Args({100, 0})
    ->ArgNames({"clients", "signup_every"})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One sign-in against an account, a wrong password and an unknown login: the three should cost
// alike, so that the time tells nothing about which accounts exist.
void BM_SignIn(benchmark::State& state) {
    static const char* LOGINS[] = {"alice", "alice", "nobody"};
    static const char* PASSWORDS[] = {"secret-pw", "wrong-pw", "secret-pw"};
    std::string dir = std::filesystem::temp_directory_path() / ("server-bench-signin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        server::Settings settings;
        settings.databasePath = dir + "/server.db";
        settings.log = [](const std::string&) {};
        settings.signInFailureLimit = 1 << 30;  // the benchmark fails on purpose, again and again
        server::Server server(settings);
        const int port = server.bind();
        std::thread serving([&] { server.listen(); });
        server::RawConnection connection(port);
        connection.send(post("/users/sign_up", R"({"api": 20, "user": {"username": "alice", "email": "alice@example.org", "password": "secret-pw", "password_confirmation": "secret-pw"}})"));
        connection.readStatus();
        const std::string request = post("/users/sign_in", std::string(R"({"api": 20, "login": ")") +
                                                                LOGINS[state.range(0)] + R"(", "password": ")" +
                                                                PASSWORDS[state.range(0)] + R"("})");
        for (auto _ : state) {
            connection.send(request);
            benchmark::DoNotOptimize(connection.readStatus());
        }
        server.stop();
        serving.join();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SignIn)->DenseRange(0, 2)->ArgNames({"right_wrong_unknown"})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
