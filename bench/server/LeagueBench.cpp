// A guest's sign-up with a division of 10 and of 2,000 members, the server in its own process:
// the sign-up answer carries the caller's conference, so its cost shows how the ranking grows
// with the division. Compare the two rows' times (the larger should stay within 1.5 times the
// smaller).
#include <benchmark/benchmark.h>

#include <random>

#include "server/LeagueStore.h"
#include "server/RawConnection.h"
#include "ServerProcess.h"

namespace {

std::string guestSignUp() {
    const std::string body = R"({"api": 20})";
    return std::string("POST /users/sign_up_guest HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                       "application/json\r\nContent-Length: ")
        .append(std::to_string(body.size()))
        .append("\r\n\r\n")
        .append(body);
}

void BM_GuestSignUpInDivision(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    bench::BenchFolder folder(std::string("league-bench-").append(std::to_string(members)));
    server::Settings settings;
    settings.databasePath = folder.path() + "/server.db";
    settings.log = [](const std::string&) {};
    bench::ServerProcess server(settings);
    if (server.port() < 0) {
        state.SkipWithError("the server did not start");
        return;
    }
    const std::string request = guestSignUp();
    server::RawConnection calls(server.port());
    // The first sign-up starts the season; the division is then filled with members holding
    // points from matches of the season.
    calls.send(request);
    if (calls.readStatus() != 200) {
        state.SkipWithError("the first sign-up failed");
        return;
    }
    {
        server::Database database(settings.databasePath);
        server::LeagueStore league(database);
        const int season = league.latestSeason()->number;
        std::mt19937 random(7);
        database.transaction([&] {
            for (int i = 1; i < members; ++i) league.addPoints(season, 1000000 + i, 1, static_cast<int>(random() % 60));
        });
    }
    for (auto _ : state) {
        calls.send(request);
        if (calls.readStatus() != 200) {
            state.SkipWithError("a sign-up failed");
            break;
        }
    }
    calls.close();
    server.stop();
}
BENCHMARK(BM_GuestSignUpInDivision)->Arg(10)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
