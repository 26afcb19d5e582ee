// A guest's sign-in with a division of 10 and of 2,000 members, the server in its own process: a
// sign-in answer carries the caller's conference, ranked once the player's experience has opened
// the league, so its cost shows how the ranking grows with the division. The guest signs up,
// links its device and is given the league's opening experience and points of the season; each
// timed call signs it in again by its device, and an answer that does not rank the whole
// division ends the run. Compare the two rows' times (the larger should stay within 1.5 times the
// smaller).
#include <benchmark/benchmark.h>

#include <random>

#include "BenchClient.h"
#include "ServerProcess.h"
#include "server/LeagueStore.h"
#include "server/MatchStore.h"

namespace {

void BM_RankedGuestSignInInDivision(benchmark::State& state) {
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
    // The guest's sign-up starts the season.
    bench::BenchClient guest(server.port());
    if (!guest.signUpGuest()) {
        state.SkipWithError("the sign-up failed");
        return;
    }
    Json::Value device;
    device["reg_id"] = "league-bench-device";
    if (guest.call("PUT", "/users/link_device/" + std::to_string(guest.id), device).status != 200) {
        state.SkipWithError("the device was not linked");
        return;
    }
    // The guest reaches the league's opening level, and the division fills with members holding
    // points from matches of the season.
    {
        server::Database database(settings.databasePath);
        server::MatchStore matches(database);
        server::LeagueStore league(database);
        const int season = league.latestSeason()->number;
        std::mt19937 random(7);
        database.transaction([&] {
            server::Balances balances = matches.balances(guest.id);
            balances.xp = server::LEAGUE_OPENING_XP;
            matches.saveBalances(guest.id, balances);
            league.addPoints(season, guest.id, 1, 30);
            for (int i = 1; i < members; ++i) league.addPoints(season, 1000000 + i, 1, static_cast<int>(random() % 60));
        });
    }
    Json::Value signIn;
    signIn["device_reg_id"] = "league-bench-device";
    guest.token.clear();
    for (auto _ : state) {
        const bench::BenchClient::Answer answer = guest.call("POST", "/users/sign_in_with_device_reg_id", signIn);
        if (answer.status != 200) {
            state.SkipWithError("a sign-in failed");
            break;
        }
        const Json::Value& conference = answer.json["conf"];
        if (conference["pc"].asInt() != members || conference["uc"].empty()) {
            state.SkipWithError("the sign-in's answer does not rank the division");
            break;
        }
    }
    server.stop();
}
BENCHMARK(BM_RankedGuestSignInInDivision)->Arg(10)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
