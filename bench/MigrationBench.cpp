// A version change that carries 5,000 of the player's rows into the new seed copy: init reads
// them from the old main database, builds the new file beside it and renames it into place.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Database.h"
#include "app/ProcessReset.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"

namespace {

constexpr int ROWS = 5000;

// sqlite3_open creates the file when it does not exist and sqlite3_exec runs a whole script of
// statements, so one call both makes a database and fills it.
void exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void BM_MigrateFiveThousandRows(benchmark::State& state) {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
    // array.
    char pattern[] = "/tmp/migration-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path root = pattern;
    const std::filesystem::path package = root / "package";
    const std::filesystem::path data = root / "data";
    std::filesystem::create_directories(package / "migrations");
    std::filesystem::create_directories(data);

    // Left open after the fourth match column so that the two databases can differ: the package's
    // seed closes it with a fifth column, seen, and the player's old file closes it as it is.
    const std::string schema =
        "CREATE TABLE config (name TEXT PRIMARY KEY, value TEXT);"
        "CREATE TABLE match (match_id INTEGER PRIMARY KEY, opponent TEXT, state INTEGER, moves TEXT";
    exec((package / "pool.db").string(), schema + ", seen INTEGER);");
    // One transaction around all the inserts; without it SQLite would commit each of the 5,000
    // rows on its own.
    std::string rows = "BEGIN;";
    for (int i = 0; i < ROWS; ++i)
        rows += "INSERT INTO match VALUES (" + std::to_string(i) + ", 'player " + std::to_string(i) +
                "', 201, '[{\"f\": [1.5, 2.25]}, {\"f\": [0.125, 3]}]');";
    rows += "COMMIT;";
    const std::filesystem::path old = root / "old.db";
    exec(old.string(), schema + ");" + rows);
    writeText(package / "migrations" / "migrations.txt", "2008\n");
    // The match entry lists five columns, as many as the new table has; the old one has four.
    writeText(package / "migrations" / "migration2008.txt",
              "{\"table\": \"config\"}\n{\"table\": \"match\", \"columns\": [0, 1, 2, 3, \"0\"]}\n");

    for (auto _ : state) {
        state.PauseTiming();
        pool::resetProcessStateForTests();
        engine::FileUtils::getInstance()->addSearchPath(package.string());
        engine::FileUtils::getInstance()->setWritablePath(data.string());
        // The round before left a migrated file here, so the old one is put back before each init.
        std::filesystem::copy_file(old, data / "pool.db", std::filesystem::copy_options::overwrite_existing);
        engine::UserDefault::getInstance()->reload();
        // Differs from the 2008 passed to init, which makes the call a version change.
        engine::UserDefault::getInstance()->setIntegerForKey("pool.dbdb-version", 2000);
        state.ResumeTiming();

        pool::Database::getInstance()->init("pool.db", 2008, true);

        state.PauseTiming();
        pool::Database::getInstance()->close();
        state.ResumeTiming();
    }
    // Three rounds of 5,000 rows count as 15,000 items, reported as rows per second.
    state.SetItemsProcessed(state.iterations() * ROWS);
    pool::resetProcessStateForTests();
    std::filesystem::remove_all(root);
}

}  // namespace

BENCHMARK(BM_MigrateFiveThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);
