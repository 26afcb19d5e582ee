// The configuration store under a burst of 1,000 delayed writes: what the GUI thread pays to
// queue them, and what the batch that writes them costs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StoreFolder.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"

namespace {

using pool::bench::StoreFolder;

constexpr int WRITES = 1000;

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < WRITES; ++i) keys.push_back("bench_key_" + std::to_string(i));
    return keys;
}

// 1,000 changed values queued for the next delayed batch; the disk is not touched.
void BM_ConfigStoreDelayedWrites(benchmark::State& state) {
    StoreFolder folder(true);
    const std::vector<std::string> keys = makeKeys();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const std::string& key : keys) pool::setConfigInt(key, round, true);
        state.PauseTiming();
        pool::Database::getInstance()->close();  // keeps the delayed list from growing
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * WRITES);
}
BENCHMARK(BM_ConfigStoreDelayedWrites)->Unit(benchmark::kMicrosecond);

// 1,000 changed values queued, then written to the disk in the one batch that close() runs
// (statements one by one, without a transaction, as the delayed list is written).
void BM_ConfigStoreDelayedWritesFlushed(benchmark::State& state) {
    StoreFolder folder(false);
    const std::vector<std::string> keys = makeKeys();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const std::string& key : keys) pool::setConfigInt(key, round, true);
        pool::Database::getInstance()->close();
    }
    state.SetItemsProcessed(state.iterations() * WRITES);
}
BENCHMARK(BM_ConfigStoreDelayedWritesFlushed)->Unit(benchmark::kMillisecond)->Iterations(3);

// Unchanged values cost nothing: the cache answers.
void BM_ConfigStoreUnchangedWrites(benchmark::State& state) {
    StoreFolder folder(true);
    const std::vector<std::string> keys = makeKeys();
    for (const std::string& key : keys) pool::setConfigInt(key, 1, true);
    pool::Database::getInstance()->close();
    for (auto _ : state) {
        for (const std::string& key : keys) pool::setConfigInt(key, 1, true);
    }
    state.SetItemsProcessed(state.iterations() * WRITES);
}
BENCHMARK(BM_ConfigStoreUnchangedWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
