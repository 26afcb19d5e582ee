/*
 * Runs the typed config getters and setters against a real SQLite file and checks both what they
 * return and which rows they write. A test may first shape the seed with seed() or exec(), then
 * calls start(), which has the Database singleton set up its own copy in the data folder. The
 * store works through that singleton, while the checks read the file through separate connections
 * and so see only what was committed. stored() closes the singleton before reading, so delayed
 * writes are included. resetConfigStoreForTests() drops the cached values where the next read has
 * to come from the table.
 */
#include "core/ConfigStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Database.h"
#include "core/JsonHelper.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"
#include "support/TempDir.h"

namespace pool {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// A real main database in a fresh temporary folder, made from a seed whose "config" table logs
// every row written into it, so a test can count the statements the store wrote.
class ConfigStoreTest : public ::testing::Test {
protected:
    // Only the seed is made here. The game's database stays untouched until start(), so a test can
    // still add rows or drop the table first.
    void SetUp() override {
        root_ = makeTempDir("config-store-test");
        std::filesystem::create_directories(root_ / "package");
        std::filesystem::create_directories(root_ / "data");
        seedPath_ = (root_ / "package" / "pool.db").string();
        // The trigger fires for INSERT and INSERT OR REPLACE but not for UPDATE. The log has no
        // key, so two writes of one name show up as two rows, in the order they were made.
        exec(seedPath_,
             "CREATE TABLE config (name TEXT PRIMARY KEY, value TEXT);"
             "CREATE TABLE config_log (name TEXT, value TEXT);"
             "CREATE TRIGGER config_written AFTER INSERT ON config BEGIN "
             "INSERT INTO config_log VALUES (new.name, new.value); END;");
    }

    // Closing comes first because it writes delayed statements, which needs the folder to be there
    // still.
    void TearDown() override {
        Database::getInstance()->close();
        std::filesystem::remove_all(root_);
    }

    // Rows the seed holds before the game first starts.
    void seed(const std::string& name, const std::string& value) {
        // The insert fires the trigger as well, so the log is emptied again; otherwise a seeded
        // row would count as a write of the store. Both texts go into the SQL as they are and must
        // hold no single quote.
        exec(seedPath_, "INSERT INTO config VALUES ('" + name + "', '" + value + "');"
                        "DELETE FROM config_log;");
    }

    // The order matters: init() looks for the seed on the search path, puts its copy in the
    // writable folder and compares versions kept in UserDefault, so all three must point at this
    // test's folder beforehand.
    void start() {
        engine::FileUtils::getInstance()->addSearchPath((root_ / "package").string());
        engine::FileUtils::getInstance()->setWritablePath((root_ / "data").string());
        engine::UserDefault::getInstance()->reload();
        Database::getInstance()->init("pool.db", 2008, false);
    }

    std::string storedPath() const { return (root_ / "data" / "pool.db").string(); }

    // Writes what is delayed (close() runs it and waits for running batches) and reads the
    // file through a connection of its own.
    Rows stored(const std::string& table) {
        // The singleton stays closed afterwards, so a later statement of the test opens the file
        // again. Rows come in rowid order, and a row replaced by INSERT OR REPLACE gets a new
        // rowid, which moves it behind the others.
        Database::getInstance()->close();
        return select(storedPath(), "SELECT name, value FROM " + table + " ORDER BY rowid;");
    }

    // ASSERT_EQ leaves only this function: the calling test goes on after a failed open, though it
    // is marked as failed.
    static void exec(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        // The pointer is still null after success, which sqlite3_free() accepts, so no branch is
        // needed.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // The statement must give at least two columns. A function that returns a value cannot use
    // ASSERT_EQ, so failures are noted with EXPECT_EQ and the rows read so far are returned.
    static Rows select(const std::string& path, const std::string& sql) {
        Rows rows;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        // After a failed prepare the statement is null: the loop is skipped, and finalizing null
        // does nothing.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            // SQL NULL becomes "<null>" so that it differs from an empty text. The text is taken
            // up to its first NUL byte, so a value holding one cannot be compared through this
            // helper.
            auto text = [&](int i) {
                const unsigned char* t = sqlite3_column_text(statement, i);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("<null>");
            };
            rows.emplace_back(text(0), text(1));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }

    std::filesystem::path root_;
    std::string seedPath_;
};

TEST_F(ConfigStoreTest, FirstReadWritesTheDefaultOnceAndLaterReadsComeFromTheCache) {
    start();
    EXPECT_EQ(getConfigInt("x", 7), 7);
    // Changed behind the store's back: a cached key is never read from the table again.
    Database::getInstance()->query("UPDATE config SET value = '99' WHERE name = 'x';", false);
    EXPECT_EQ(getConfigInt("x", 7), 7);
    // The other default has no effect, because the key already has the value 7 in the cache.
    EXPECT_EQ(getConfigInt("x", 8), 7);
    // One row for three reads: only the first wrote its default. The UPDATE above does not fire
    // the insert trigger, so 99 is missing here.
    EXPECT_EQ(stored("config_log"), (Rows{{"x", "7"}}));
}

TEST_F(ConfigStoreTest, StoredRowIsReadOnceWithoutWriting) {
    seed("sound", "n");
    start();
    // The default is the opposite of the stored "n", so false can only come from the row.
    EXPECT_FALSE(getConfigBool("sound", true));
    EXPECT_TRUE(stored("config_log").empty());
}

TEST_F(ConfigStoreTest, EveryEncodingReadsBackWhatWasWritten) {
    start();
    Json::Value json;
    json["name"] = "it's";
    json["list"].append(1);
    json["list"].append(2.5);
    json["nested"]["flag"] = true;

    setConfigStr("str", "a 'quoted' text\nwith a line", true);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest int has no
    // literal of its own.
    setConfigInt("int", -2147483647 - 1, true);
    setConfigLong("long", 2147483647L, true);
    setConfigFloat("float", 0.1f, true);
    setConfigBool("yes", true, true);
    setConfigBool("no", false, true);
    setConfigJson("json", json, true);

    // Through the cache, and again from the file alone after the cache is gone.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "cached" : "from the file");
        EXPECT_EQ(getConfigStr("str", ""), "a 'quoted' text\nwith a line");
        EXPECT_EQ(getConfigInt("int", 0), -2147483647 - 1);
        EXPECT_EQ(getConfigLong("long", 0), 2147483647L);
        EXPECT_EQ(getConfigFloat("float", 0), 0.1f);
        EXPECT_TRUE(getConfigBool("yes", false));
        EXPECT_FALSE(getConfigBool("no", true));
        EXPECT_EQ(getConfigJson("json", Json::Value()), json);
        // Closing writes the delayed rows, so the second pass, which starts with an empty cache,
        // finds them in the file.
        Database::getInstance()->close();
        resetConfigStoreForTests();
    }
    // 0.1f is really 0.100000001490116..., and the 15 decimals kept are enough to give the same
    // float back, which is why the check above can ask for exact equality.
    EXPECT_EQ(stored("config"), (Rows{{"str", "a 'quoted' text\nwith a line"},
                                      {"int", "-2147483648"},
                                      {"long", "2147483647"},
                                      {"float", "0.100000001490116"},
                                      {"yes", "y"},
                                      {"no", "n"},
                                      {"json", writeStyledJson(json)}}));
}

TEST_F(ConfigStoreTest, TypedDefaultsAreWrittenInTheirEncoding) {
    start();
    Json::Value json;
    json["a"] = 1;
    EXPECT_EQ(getConfigInt("int", -3), -3);
    EXPECT_EQ(getConfigLong("long", 12), 12);
    EXPECT_EQ(getConfigFloat("float", 0.5f), 0.5f);
    EXPECT_TRUE(getConfigBool("bool", true));
    EXPECT_EQ(getConfigJson("json", json), json);
    EXPECT_EQ(getConfigStr("str", "it's"), "it's");
    // This getter takes a default like the others and keeps its value under the fixed key
    // "config_last_update".
    EXPECT_EQ(getLastConfigUpdate(1234), 1234);
    EXPECT_EQ(stored("config"), (Rows{{"int", "-3"},
                                      {"long", "12"},
                                      {"float", "0.500000000000000"},
                                      {"bool", "y"},
                                      {"json", writeStyledJson(json)},
                                      {"str", "it's"},
                                      {"config_last_update", "1234"}}));
}

// Numbers are read from the start of the text as far as they go: "3.9" stops at the point and
// gives 3, and a text without leading digits gives 0. For bools only the exact text "y" is true.
TEST_F(ConfigStoreTest, StoredTextsDecodeAsTheEncodingsSay) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"12abc", 12}, {"abc", 0}, {"-5", -5}, {"+8", 8}, {" 42", 42}, {"", 0}, {"3.9", 3}};
    const std::vector<std::pair<std::string, bool>> bools = {
        {"y", true}, {"Y", false}, {"yes", false}, {"", false}, {"n", false}, {"1", false}};
    // Seeding must be finished before start(), since rows added to the seed later would not reach
    // the copy.
    for (size_t i = 0; i < ints.size(); ++i) seed("i" + std::to_string(i), ints[i].first);
    for (size_t i = 0; i < bools.size(); ++i) seed("b" + std::to_string(i), bools[i].first);
    seed("f", "2.25xyz");
    start();
    for (size_t i = 0; i < ints.size(); ++i) {
        SCOPED_TRACE("int text \"" + ints[i].first + "\"");
        // The default 77 appears in no expected result, so a fall back to the default on odd text
        // would show up at once.
        EXPECT_EQ(getConfigInt("i" + std::to_string(i), 77), ints[i].second);
    }
    for (size_t i = 0; i < bools.size(); ++i) {
        SCOPED_TRACE("bool text \"" + bools[i].first + "\"");
        EXPECT_EQ(getConfigBool("b" + std::to_string(i), true), bools[i].second);
    }
    EXPECT_EQ(getConfigFloat("f", 0), 2.25f);
    // Odd texts are decoded but not rewritten in a tidier form.
    EXPECT_TRUE(stored("config_log").empty());
}

TEST_F(ConfigStoreTest, WritesOnlyWhatChanged) {
    seed("known", "v");
    start();
    EXPECT_TRUE(getConfigBool("k", true));
    setConfigBool("k", true, true);  // same as read: nothing written
    // Differs from the cached true, so it is written; the repeat on the next line equals the cache
    // and is not.
    setConfigBool("k", false, true);
    setConfigBool("k", false, true);
    // Never read: written even though the table holds the same value.
    setConfigStr("known", "v", true);
    setConfigStr("known", "v", true);
    // The delayed list keeps the order: the default lands before the change.
    EXPECT_EQ(stored("config_log"), (Rows{{"k", "y"}, {"k", "n"}, {"known", "v"}}));
    // Sorted by name because replacing rows changes their rowids, which are of no interest here.
    EXPECT_EQ(select(storedPath(), "SELECT name, value FROM config ORDER BY name;"),
              (Rows{{"k", "n"}, {"known", "v"}}));
}

TEST_F(ConfigStoreTest, DelayedWriteLandsWithTheNextFlushAndImmediateWriteAtOnce) {
    start();
    setConfigStr("now", "1", false);
    EXPECT_EQ(select(storedPath(), "SELECT name, value FROM config;"), (Rows{{"now", "1"}}));

    setConfigStr("later", "2", true);
    // 4.9 seconds fall short of the five-second flush; the further 0.1 reaches it.
    engine::Director::getInstance()->stepFrame(4.9f);
    EXPECT_EQ(select(storedPath(), "SELECT name, value FROM config WHERE name = 'later';"), Rows{});
    engine::Director::getInstance()->stepFrame(0.1f);
    // The flush hands the list to a background batch; taking the query lock waits for it.
    Database::getInstance()->lock();
    Database::getInstance()->unlock();
    EXPECT_EQ(select(storedPath(), "SELECT name, value FROM config ORDER BY rowid;"),
              (Rows{{"now", "1"}, {"later", "2"}}));
}

TEST_F(ConfigStoreTest, QuotesInKeysAndValuesAreStoredAndReadBackUnchanged) {
    start();
    setConfigStr("it's", "o'clock ''", false);
    // The default goes into an insert statement too, so the getter has to escape quotes just as
    // the setter does.
    EXPECT_EQ(getConfigStr("a'b", "c'd"), "c'd");
    resetConfigStoreForTests();
    EXPECT_EQ(getConfigStr("it's", ""), "o'clock ''");
    EXPECT_EQ(stored("config"), (Rows{{"it's", "o'clock ''"}, {"a'b", "c'd"}}));
}

TEST_F(ConfigStoreTest, AValueHoldingANulByteIsStoredWhole) {
    start();
    // The length is 6 + 1 + 5 = 12. Without it the string would end at the NUL byte and hold only
    // the first six characters.
    const std::string token("secret\0token", 12);
    setConfigStr("session", token, true);
    // A delayed statement has no caller left to throw to, so a failure would show only in the log.
    engine::LogCapture log;
    Database::getInstance()->close();  // writes what is delayed
    EXPECT_TRUE(log.lines().empty()) << "the delayed write did not fail";
    resetConfigStoreForTests();
    EXPECT_EQ(getConfigStr("session", ""), token);
}

TEST_F(ConfigStoreTest, StoredTextThatIsNotJsonGivesTheDefaultAndStaysStored) {
    seed("j", "{broken");
    start();
    Json::Value fallback;
    fallback["x"] = 1;
    EXPECT_EQ(getConfigJson("j", fallback), fallback);
    // Unlike a missing key, an unreadable value does not get the default written over it.
    EXPECT_EQ(stored("config"), (Rows{{"j", "{broken"}}));
}

TEST_F(ConfigStoreTest, LongsBeyondThirtyTwoBitsRoundTrip) {
    start();
    // The value is above 4294967296, so a cut to 32 bits would come back as 705032704.
    setConfigLong("big", 5000000000L, true);
    resetConfigStoreForTests();
    // The cache is already empty here, but the delayed statement waits in Database and is still
    // written by the close.
    Database::getInstance()->close();
    EXPECT_EQ(getConfigLong("big", 0), 5000000000L);
}

TEST_F(ConfigStoreTest, FailingStatementThrowsAndLeavesTheCacheUntouched) {
    // The seed is changed before start(), so the game's copy has no config table either. Its
    // trigger goes with it.
    exec(seedPath_, "DROP TABLE config;");
    start();
    EXPECT_THROW(getConfigStr("k", "d"), std::string);
    EXPECT_THROW(setConfigStr("k", "v", false), std::string);
    // Nothing was cached: once the table exists the value is read from it.
    Database::getInstance()->query("CREATE TABLE config (name TEXT PRIMARY KEY, value TEXT);", false);
    Database::getInstance()->query("INSERT INTO config VALUES ('k', 'stored');", false);
    EXPECT_EQ(getConfigStr("k", "d"), "stored");
}

TEST_F(ConfigStoreTest, ReadsAndWritesFromManyThreads) {
    start();
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 50;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        // The index is captured by value because the loop variable changes while the threads run.
        // Mismatches are counted in an atomic and checked after the join, which keeps test
        // assertions out of the workers.
        workers.emplace_back([t, &mismatches] {
            const std::string own = "worker" + std::to_string(t);
            for (int i = 0; i < ROUNDS; ++i) {
                // Only this worker writes its key, so the read that follows must give exactly i,
                // whatever the other threads do.
                setConfigInt(own, i, true);
                if (getConfigInt(own, -1) != i) ++mismatches;
                // A key every thread reads first: one default row, one value for all.
                if (getConfigInt("shared", 42) != 42) ++mismatches;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(mismatches.load(), 0);

    const Rows rows = stored("config");
    ASSERT_EQ(rows.size(), static_cast<size_t>(THREADS + 1));
    for (const auto& [name, value] : rows) {
        // Each worker's last write was ROUNDS - 1 = 49, and the delayed list must not let an
        // earlier value land after it.
        EXPECT_EQ(value, name == "shared" ? "42" : std::to_string(ROUNDS - 1)) << name;
    }
    // Eight threads may ask for the missing key at the same moment, yet only one of them may write
    // the default.
    EXPECT_EQ(select(storedPath(), "SELECT name, value FROM config_log WHERE name = 'shared';"),
              (Rows{{"shared", "42"}}));
}

}  // namespace
}  // namespace pool
