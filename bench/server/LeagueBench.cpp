// A guest's sign-up on loopback with a division of 10 and of 2,000 members: the sign-up answer
// carries the caller's conference, so its cost shows how the ranking grows with the division.
// Compare the two rows' mean times (the larger should stay within 1.5 times the smaller).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <thread>

#include "server/LeagueStore.h"
#include "server/RawConnection.h"
#include "server/Server.h"

namespace {

void BM_GuestSignUpInDivision(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const std::string dir =
        std::filesystem::temp_directory_path() / ("league-bench-" + std::to_string(::getpid()) + "-" + std::to_string(members));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    server::Settings settings;
    settings.databasePath = dir + "/server.db";
    settings.log = [](const std::string&) {};
    server::Server server(settings);
    const int port = server.bind();
    std::thread serving([&] { server.listen(); });
    {
        // The running season starts with the first sign-up; the division is then filled with
        // members holding points from matches of the season.
        server::RawConnection first(port);
        const std::string body = R"({"api": 20})";
        first.send("POST /users/sign_up_guest HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        if (first.readStatus() != 200) state.SkipWithError("the first sign-up failed");
        server::LeagueStore league(settings.databasePath);
        const int season = league.latestSeason()->number;
        std::mt19937 random(7);
        league.transaction([&] {
            for (int i = 1; i < members; ++i)
                league.addPoints(season, 1000000 + i, 1, static_cast<int>(random() % 60));
        });
    }
    server::RawConnection calls(port);
    const std::string body = R"({"api": 20})";
    const std::string request = "POST /users/sign_up_guest HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                "application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (auto _ : state) {
        calls.send(request);
        if (calls.readStatus() != 200) {
            state.SkipWithError("a sign-up failed");
            break;
        }
    }
    calls.close();
    server.stop();
    serving.join();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GuestSignUpInDivision)->Arg(10)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
