// What the GUI thread waits for the database's background batches: the flush of delayed writes
// right after the batch that keeps 1,000 player records (a ranking merged), and a leaderboard's
// pages of 25 players merged back to back. Each case reports the longest single call in
// "longest_ms"; a frame is 16 ms. The file is on the disk (not a RAM file system), so a commit
// costs what it costs on a device.
#include <benchmark/benchmark.h>
#include <json/value.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "StoreFolder.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "model/Player.h"

namespace {

using pool::bench::StoreFolder;
using Clock = std::chrono::steady_clock;

constexpr const char* PLAYER_SCHEMA =
    "CREATE TABLE player (id INTEGER PRIMARY KEY, name TEXT, facebook_id TEXT, avatar_id INTEGER, "
    "division_id INTEGER, last_update INTEGER);";
constexpr int RANKING_PLAYERS = 1000;
constexpr int PAGE_PLAYERS = 25;
constexpr int PAGES = 40;
constexpr int DELAYED_SETTINGS = 50;

// A reply listing players first..first + count - 1, named for the round so that each is changed.
Json::Value playersReply(int first, int count, int round) {
    Json::Value reply(Json::objectValue);
    reply["u"] = Json::Value(Json::arrayValue);
    for (int id = first; id < first + count; ++id) {
        Json::Value player(Json::objectValue);
        player["id"] = id;
        player["n"] = "player " + std::to_string(id) + " r" + std::to_string(round);
        player["fb"] = "";
        player["a"] = -(id % 900 + 1);
        player["did"] = 1 + id % 9;
        player["xp"] = id * 10;
        reply["u"].append(player);
    }
    return reply;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every batch asked so far written: off the clock, between rounds.
void waitForBatches() {
    pool::Database::getInstance()->lock();
    pool::Database::getInstance()->unlock();
}

// A ranking's 1,000 player records go to the background batch, then the settings changed
// meanwhile are flushed: the flush must not wait for the records' batch.
void BM_FlushAfterAThousandPlayerRecords(benchmark::State& state) {
    StoreFolder folder(false, PLAYER_SCHEMA);
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const Json::Value ranking = playersReply(1, RANKING_PLAYERS, round);
        state.PauseTiming();
        for (int i = 0; i < DELAYED_SETTINGS; ++i) pool::setConfigInt("bench_setting_" + std::to_string(i), round, true);
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        pool::Player::updatePlayers(ranking, true);
        longest = std::max(longest, millisecondsSince(start));
        start = Clock::now();
        pool::Database::getInstance()->flushDelayedQueries(0);
        longest = std::max(longest, millisecondsSince(start));
        state.PauseTiming();
        waitForBatches();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * RANKING_PLAYERS);
}
BENCHMARK(BM_FlushAfterAThousandPlayerRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

// A leaderboard scrolled fast: each page's 25 players merged as it arrives, the next page before
// the last one's batch has been written.
void BM_LeaderboardPagesMergedBackToBack(benchmark::State& state) {
    StoreFolder folder(false, PLAYER_SCHEMA);
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int page = 0; page < PAGES; ++page) {
            const Json::Value reply = playersReply(1 + page * PAGE_PLAYERS, PAGE_PLAYERS, round);
            const Clock::time_point start = Clock::now();
            pool::Player::updatePlayers(reply, true);
            longest = std::max(longest, millisecondsSince(start));
        }
        state.PauseTiming();
        waitForBatches();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * PAGES * PAGE_PLAYERS);
}
BENCHMARK(BM_LeaderboardPagesMergedBackToBack)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
