/*
 * Checks the SQLite wrapper from first start to shutdown: init() against the stored version,
 * migrations, the building and running of statements, and work spread over threads. Many tests put
 * a seed in the package folder or a player's file in the data folder, call init() and read the
 * outcome through query() or, past the Database, from the file itself. Background batches and the
 * delayed statements flushed by a timer share one query lock, so a test first waits for that lock
 * and only then looks at rows. Completion events come through the notification queue, which a test
 * has to post itself.
 */
#include "core/Database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "DatabaseFixture.h"
#include "core/NotificationQueue.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"

namespace pool {
namespace {

// Ends in a semicolon so that tests can append INSERTs to it. The primary key on name makes a
// second row with the same name a conflict rather than a duplicate.
constexpr const char* CONFIG_SCHEMA = "CREATE TABLE config (name TEXT PRIMARY KEY, value TEXT);";
// Keeps a batch busy for a noticeable while, so that whoever must wait for it really waits.
constexpr const char* SLOW_STATEMENT =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500000) "
    "SELECT count(*) FROM c;";

// The new object comes with one reference and the RefPtr adds its own, so releasing the first
// makes the RefPtr the only owner and the object goes with it.
engine::RefPtr<Database> makeDatabase() {
    engine::RefPtr<Database> db(new Database());
    db->release();
    return db;
}

// Returns once every batch asked so far has finished: the query lock is free only then.
void waitForBatches(Database* db) {
    // Taking the lock queues behind the batches already asked, which run in order. An assertion on
    // their rows needs this first, because backgroundQuery() returns before its statements have
    // run.
    db->lock();
    db->unlock();
}

// Hands queued notifications out until `done` holds (or a generous deadline passes). A batch's
// worker frees the query lock before it queues its completion event, so after waitForBatches()
// the event may still be a moment away: the test waits for the event itself.
bool postUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        // Posts before it tests and tests before it looks at the clock, so an event that arrives
        // at the last moment still counts.
        NotificationQueue::postAll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
}

// NULL becomes "<null>" here and so stays apart from an empty text, a difference query() does not
// show.
std::vector<std::string> column(const NullableRows& rows, size_t i = 0) {
    std::vector<std::string> values;
    for (const auto& row : rows) values.push_back(row.at(i).value_or("<null>"));
    return values;
}

// A seed is the file shipped in the package, a stored file the one a player already has; a test
// makes either or both before init() to choose the path it takes.
class DatabaseTest : public DatabaseFixture {
protected:
    void makeSeed(const std::string& name, const std::string& sql) { exec(packagePath(name), sql); }
    void makeStored(const std::string& name, const std::string& sql) { exec(dataPath(name), sql); }
    // Reads the file by its path, so it neither opens a closed Database nor sees rows that are not
    // yet committed. configNames() goes through query() instead, which on the test's own thread
    // opens a closed file. Ordering by rowid gives both lists the order of insertion.
    std::vector<std::string> storedConfigNames() {
        return column(select(dataPath("pool.db"), "SELECT name FROM config ORDER BY rowid;"));
    }
    static std::vector<std::string> configNames(Database* db) {
        std::vector<std::string> names;
        const auto rows = db->query("SELECT name FROM config ORDER BY rowid;", true);
        for (const DbRow& row : *rows) names.push_back(row.at(0));
        return names;
    }
};

// No file is stored yet, so init() takes the seed as it is. The new file is readable and writable
// by its owner only, and no ".new" working copy is left at the end.
TEST_F(DatabaseTest, FirstStartWritesTheSeedOpensItAndStoresTheVersion) {
    makeSeed("pool.db", std::string(CONFIG_SCHEMA) + "INSERT INTO config VALUES ('seeded', '1');");
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);

    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(configNames(db), std::vector<std::string>{"seeded"});
    EXPECT_EQ(storedVersion("pool.db"), 2008);
    EXPECT_EQ(permissions(dataPath("pool.db")), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dataPath("pool.db.new")));
}

TEST_F(DatabaseTest, SameVersionOnlyOpensTheStoredFile) {
    // No seed in the package: reading one would empty the file.
    makeStored("pool.db", std::string(CONFIG_SCHEMA) + "INSERT INTO config VALUES ('mine', '1');");
    setStoredVersion("pool.db", 2008);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);

    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(configNames(db), std::vector<std::string>{"mine"});
}

TEST_F(DatabaseTest, NewVersionWithoutAnyMigrationKeepsTheOldFileAndItsVersion) {
    makeSeed("pool.db", std::string(CONFIG_SCHEMA) + "INSERT INTO config VALUES ('seeded', '1');");
    makeStored("pool.db", std::string(CONFIG_SCHEMA) + "INSERT INTO config VALUES ('mine', '1');");
    // The only listed migration, 1990, is older than the stored version 2000, so nothing leads
    // from 2000 to 2008. init() keeps the player's file and also leaves 2000 stored instead of
    // claiming 2008.
    setStoredVersion("pool.db", 2000);
    writePackageFile("migrations/migrations.txt", "1990\n");
    writePackageFile("migrations/migration1990.txt", "{\"table\": \"config\"}\n");
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);

    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(configNames(db), std::vector<std::string>{"mine"});
    EXPECT_EQ(storedVersion("pool.db"), 2000);
}

// A file copied from a seed older than the cue table (at the same version, or at an older one with
// nothing to carry over) gets the seed's tables it lacks, empty, and keeps its own rows.
TEST_F(DatabaseTest, AnOldFileKeptInUseGetsTheSeedsTablesItLacks) {
    const std::string seed = std::string(CONFIG_SCHEMA) +
                             "CREATE TABLE cue (id INTEGER PRIMARY KEY, name TEXT);"
                             "INSERT INTO cue VALUES (1, 'seeded');"
                             "CREATE TABLE achievement (id INTEGER, progress INTEGER);";
    makeSeed("pool.db", seed);
    // The first round has matching versions, the second an older file without any migration list;
    // both must end the same.
    for (const int stored : {2008, 2000}) {
        SCOPED_TRACE(stored);
        // The last round's file has to go, or the CREATE TABLE statements would meet tables that
        // already exist.
        std::filesystem::remove(dataPath("pool.db"));
        makeStored("pool.db", std::string(CONFIG_SCHEMA) + "INSERT INTO config VALUES ('mine', '1');"
                              "CREATE TABLE achievement (id INTEGER, progress INTEGER);"
                              "INSERT INTO achievement VALUES (3, 4);");
        setStoredVersion("pool.db", stored);
        Database* db = Database::getInstance();
        db->init("pool.db", 2008, true);

        EXPECT_EQ(configNames(db), std::vector<std::string>{"mine"});
        // The insert works only if the missing table was added, and the single row afterwards
        // shows that the seed's own row stayed out. Progress 4 shows that a table present in both
        // files was not replaced.
        EXPECT_NO_THROW(db->query("INSERT INTO cue VALUES (2, 'bought');", false));
        EXPECT_EQ(column(select(dataPath("pool.db"), "SELECT name FROM cue;")), std::vector<std::string>{"bought"})
            << "the table, not the seed's rows";
        EXPECT_EQ(column(select(dataPath("pool.db"), "SELECT progress FROM achievement;")),
                  std::vector<std::string>{"4"});
        db->close();
    }
}

TEST_F(DatabaseTest, NewVersionCarriesThePlayersRowsIntoTheNewSeed) {
    makeSeed("pool.db", std::string(CONFIG_SCHEMA) +
                            "CREATE TABLE cue (id INTEGER PRIMARY KEY, name TEXT);"
                            "INSERT INTO cue VALUES (1, 'starter');"
                            "INSERT INTO config VALUES ('seeded', '1');");
    makeStored("pool.db", std::string(CONFIG_SCHEMA) +
                              "INSERT INTO config VALUES ('token', 'abc');"
                              "INSERT INTO config VALUES ('unset', NULL);"
                              "INSERT INTO config VALUES ('quote', 'it''s');");
    setStoredVersion("pool.db", 2000);
    // The line starting with "#" is a comment; the other carries the whole config table over.
    writePackageFile("migrations/migrations.txt", "2008\n");
    writePackageFile("migrations/migration2008.txt", "# settings survive\n{\"table\": \"config\"}\n");
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);

    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(storedVersion("pool.db"), 2008);
    // Three carried rows join the seed's one, with NULL and the apostrophe intact. The cue table
    // is not in the migration and was not in the old file, so it holds just the seed's starter
    // row.
    const NullableRows config = select(dataPath("pool.db"), "SELECT name, value FROM config ORDER BY name;");
    const NullableRows expected = {
        {"quote", "it's"}, {"seeded", "1"}, {"token", "abc"}, {"unset", std::nullopt}};
    EXPECT_EQ(config, expected);
    EXPECT_EQ(column(select(dataPath("pool.db"), "SELECT name FROM cue;")),
              std::vector<std::string>{"starter"});
    EXPECT_EQ(permissions(dataPath("pool.db")), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dataPath("pool.db.new")));
}

// The name ends up in the test's name, which googletest limits to letters, digits and underscores;
// line becomes the second line of the migration file.
struct FailedMigrationCase {
    const char* name;
    const char* line;
};

class FailedMigrationTest : public DatabaseTest, public ::testing::WithParamInterface<FailedMigrationCase> {};

TEST_P(FailedMigrationTest, LeavesTheOldFileAndTheStoredVersionInPlace) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    makeStored("pool.db", std::string(CONFIG_SCHEMA) + "INSERT INTO config VALUES ('mine', 'x');");
    const std::string oldBytes = readBytes(dataPath("pool.db"));
    setStoredVersion("pool.db", 2000);
    writePackageFile("migrations/migrations.txt", "2008\n");
    // A valid line stands before the faulty one, so a failure must also discard what the first
    // line may have put into the new file.
    writePackageFile("migrations/migration2008.txt",
                     std::string("{\"table\": \"config\"}\n") + GetParam().line + "\n");
    Database* db = Database::getInstance();

    EXPECT_THROW(db->init("pool.db", 2008, true), std::string);

    EXPECT_EQ(readBytes(dataPath("pool.db")), oldBytes);
    EXPECT_EQ(storedVersion("pool.db"), 2000);
    EXPECT_FALSE(std::filesystem::exists(dataPath("pool.db.new")));
    EXPECT_FALSE(std::filesystem::exists(dataPath("pool.db.new-journal")));
    // The next statement opens the old file again.
    EXPECT_EQ(configNames(db), std::vector<std::string>{"mine"});
}

// config has two columns, so index 7 points past the old row and [0] alone yields one value for
// two columns. The others break the query, the source table, the type of the column list and the
// table name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedMigrationTest,
    ::testing::Values(
        FailedMigrationCase{"TransformationFails",
                            "{\"transform\": \"t\", \"query\": \"UPDATE nowhere SET x = 1;\"}"},
        FailedMigrationCase{"TableMissingInOldFile", "{\"table\": \"missing\"}"},
        FailedMigrationCase{"ColumnPastOldRow", "{\"table\": \"config\", \"columns\": [0, 1, 7]}"},
        FailedMigrationCase{"RowDoesNotFitNewTable", "{\"table\": \"config\", \"columns\": [0]}"},
        FailedMigrationCase{"MalformedColumns", "{\"table\": \"config\", \"columns\": \"all\"}"},
        FailedMigrationCase{"EmptyTableName", "{\"table\": \"\"}"}),
    [](const ::testing::TestParamInfo<FailedMigrationCase>& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, DisplayDatabaseAfterAVersionChangeOpensOnItsFirstQuery) {
    makeSeed("display.db",
             "CREATE TABLE localised_text (text_name TEXT, language TEXT, label_text TEXT);"
             "INSERT INTO localised_text VALUES ('app_name', '', 'Pool');");
    makeStored("display.db",
               "CREATE TABLE localised_text (text_name TEXT, language TEXT, label_text TEXT);"
               "INSERT INTO localised_text VALUES ('old', '', 'Old');");
    setStoredVersion("display.db", 2000);
    engine::RefPtr<Database> display = makeDatabase();
    // With false as the last argument a version change replaces the file outright: the stored
    // 'old' row is lost and the version moves to 2008 although there is no migration. The file
    // also stays closed until a query needs it.
    display->init("display.db", 2008, false);

    EXPECT_FALSE(display->isOpen());
    EXPECT_EQ(storedVersion("display.db"), 2008);
    auto rows = display->query("SELECT text_name FROM localised_text;", true);
    EXPECT_TRUE(display->isOpen());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->at(0).at(0), "app_name");
    EXPECT_EQ(permissions(dataPath("display.db")), 0600u);
    display->close();
}

TEST_F(DatabaseTest, AMissingSeedGivesAnEmptyDatabase) {
    engine::RefPtr<Database> display = makeDatabase();
    display->init("display.db", 2008, false);
    // SQLite reads a file of zero bytes as a database without tables, so the query succeeds and
    // gives no rows.
    EXPECT_EQ(std::filesystem::file_size(dataPath("display.db")), 0u);
    EXPECT_TRUE(display->query("SELECT name FROM sqlite_master;", true)->empty());
    display->close();
}

TEST_F(DatabaseTest, AFileThatIsNoDatabaseFailsInitAndStaysInPlace) {
    makeSeed("pool.db", std::string(CONFIG_SCHEMA) + "INSERT INTO config VALUES ('seeded', '1');");
    const std::string validBytes = readBytes(packagePath("pool.db"));
    writePackageFile("migrations/migrations.txt", "2008\n");
    writePackageFile("migrations/migration2008.txt", "{\"table\": \"config\"}\n");
    // SQLite's file header is 100 bytes long, so the cut at 60 keeps a genuine beginning but not
    // the whole header, unlike the garbage, which is wrong from its first byte.
    const std::vector<std::pair<const char*, std::string>> contents = {
        {"garbage", std::string(5000, '\x5a')},
        {"truncated", validBytes.substr(0, 60)},
    };
    for (const auto& [kind, bytes] : contents) {
        // 2008 goes the way of a plain open and 2000 that of a migration; both have to throw and
        // leave file and version untouched.
        for (int stored : {2008, 2000}) {
            SCOPED_TRACE(std::string(kind) + " with stored version " + std::to_string(stored));
            Database::resetForTests();
            {
                std::ofstream out(dataPath("pool.db"), std::ios::binary | std::ios::trunc);
                out << bytes;
            }
            setStoredVersion("pool.db", stored);
            EXPECT_THROW(Database::getInstance()->init("pool.db", 2008, true), std::string);
            Database::getInstance()->close();
            EXPECT_EQ(readBytes(dataPath("pool.db")), bytes);
            EXPECT_EQ(storedVersion("pool.db"), stored);
        }
    }
}

TEST_F(DatabaseTest, AnEmptyStoredFileFailsOnlyItsQueries) {
    { std::ofstream out(dataPath("pool.db"), std::ios::binary); }
    setStoredVersion("pool.db", 2008);
    Database* db = Database::getInstance();
    // Zero bytes are a valid empty database, so init() has nothing to object to and the missing
    // table shows only when a query names it.
    EXPECT_NO_THROW(db->init("pool.db", 2008, true));
    EXPECT_THROW(db->query("SELECT value FROM config;", true), std::string);
    EXPECT_EQ(std::filesystem::file_size(dataPath("pool.db")), 0u);
}

TEST_F(DatabaseTest, QueryGivesRowsAsTextsWithNullAsTheEmptyText) {
    makeSeed("pool.db", std::string(CONFIG_SCHEMA) +
                            "INSERT INTO config VALUES ('a', NULL);"
                            "INSERT INTO config VALUES ('b', '2');");
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);

    auto rows = db->query(std::string("SELECT name, value FROM config ORDER BY name;"), true);
    ASSERT_NE(rows, nullptr);
    // DbResult has no NULL: the value of 'a' reads the same as an empty text. With true the result
    // is a list, empty if nothing matched; with false there is no list, and the pointer is null
    // even for a SELECT.
    EXPECT_EQ(*rows, (DbResult{{"a", ""}, {"b", "2"}}));
    auto none = db->query("SELECT name FROM config WHERE name = 'zzz';", true);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(db->query("SELECT name FROM config;", false), nullptr);
}

TEST_F(DatabaseTest, AFailedStatementThrowsItsMessageAndLogsNoValue) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    engine::LogCapture log;

    try {
        db->query("INSERT INTO nowhere VALUES ('secret-token', 'it''s', 3);", false);
        FAIL() << "no failure";
    } catch (const std::string& message) {
        EXPECT_EQ(message, "no such table: nowhere");
    }
    // Quoted values are masked whole, with the doubled quote in 'it''s' taken as part of one
    // value, while the number 3 stays readable.
    EXPECT_TRUE(log.contains("Failed query: INSERT INTO nowhere VALUES ('?', '?', 3);"));
    EXPECT_TRUE(log.contains("Error 1: no such table: nowhere"));
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// SQLite's message can quote the start of a broken statement, and so of a value in it.
TEST_F(DatabaseTest, TheFailureTextShowsNoPartOfAStatement) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    // The first statement leaves its quote open, so masking cannot depend on a closing one. SQLite
    // quotes the offending piece in its message, and that piece comes out as "?".
    const std::vector<std::string> broken = {"SELECT 'secret-token", "SELECT 1 'x' 'secret-token';",
                                             "INSERT INTO config VALUES ('a' 'secret-token');"};
    for (const std::string& sql : broken) {
        SCOPED_TRACE(sql);
        engine::LogCapture log;
        try {
            db->query(sql, false);
            FAIL() << "no failure";
        } catch (const std::string& message) {
            EXPECT_EQ(message.find("secret"), std::string::npos) << message;
            EXPECT_NE(message.find("\"?\""), std::string::npos) << message;
        }
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

// A text with NUL bytes in it is stored whole, as a key or a value, at once or delayed.
TEST_F(DatabaseTest, TextsWithNulBytesAreStoredWhole) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    // The lengths are given because a std::string built from a bare literal stops at its first
    // NUL: the token would be "tok" instead of 7 bytes. The key holds a quote after its NUL, so
    // escaping has to go on beyond it.
    const std::string token("tok\0en\0", 7);
    const std::string key("k\0'ey", 5);
    Json::Value row;
    row["name"] = key;
    row["value"] = token;
    engine::LogCapture log;
    db->query(Database::getInsertQuery("config", row, true), false);
    db->delayedQuery("INSERT INTO config VALUES ('delayed', '" + Database::escape(token) + "');");
    db->flushDelayedQueries(5);
    waitForBatches(db);
    // A failed statement in a batch does not throw on this thread, so the log is where it would
    // show.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    auto rows = db->query("SELECT name, value FROM config ORDER BY rowid;", true);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], (DbRow{key, token}));
    EXPECT_EQ((*rows)[1], (DbRow{"delayed", token}));
    auto found = db->query("SELECT count(*) FROM config WHERE name = '" + Database::escape(key) + "';", true);
    EXPECT_EQ(Database::toInt(found->at(0), 0), 1);
}

TEST(DatabaseStatements, AreBuiltWithEveryValueQuotedOrWritten) {
    EXPECT_EQ(Database::escape("it's"), "it''s");
    EXPECT_EQ(Database::escape("plain"), "plain");
    EXPECT_EQ(Database::escape("''"), "''''");

    // JsonCpp keeps an object's members sorted by name, so the columns come out alphabetically and
    // not in the order of assignment, which makes the text predictable.
    Json::Value config;
    config["value"] = "b";
    config["name"] = "a";
    EXPECT_EQ(Database::getInsertQuery("config", config, true),
              "INSERT OR REPLACE INTO config (name, value) VALUES ('a', 'b');");

    Json::Value mixed;
    mixed["d"] = "x'y";
    mixed["b"] = Json::nullValue;
    mixed["a"] = 5;
    mixed["c"] = true;
    // The largest unsigned 64-bit number is written out in full; through a signed type it would
    // turn into -1.
    mixed["e"] = Json::UInt64(18446744073709551615ull);
    EXPECT_EQ(Database::getInsertQuery("t", mixed, false),
              "INSERT INTO t (a, b, c, d, e) VALUES (5, NULL, 1, 'x''y', 18446744073709551615);");

    EXPECT_EQ(Database::getDeleteQuery("update_match", 12, "match_id"),
              "DELETE FROM update_match WHERE match_id = 12;");
}

TEST(DatabaseStatements, RejectValuesTheyCannotWrite) {
    Json::Value withArray;
    withArray["list"] = Json::Value(Json::arrayValue);
    Json::Value badName;
    badName["a) VALUES (1); DROP TABLE config; --"] = 1;
    // Column names go into the statement unquoted, so a name with other characters is refused
    // rather than escaped. A plain 3 and a top-level array have no names to make columns from.
    for (const Json::Value& values : {withArray, badName, Json::Value(3), Json::Value(Json::arrayValue)}) {
        SCOPED_TRACE(values.toStyledString());
        EXPECT_THROW(Database::getInsertQuery("t", values, false), std::string);
    }
}

TEST_F(DatabaseTest, FloatingPointValuesComeBackBitForBit) {
    makeSeed("pool.db", "CREATE TABLE t (id INTEGER, v REAL);");
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    // A double needs up to 17 significant digits to survive as text: cut to 15,
    // 0.30000000000000004 would come back as 0.3.
    const std::vector<double> values = {0.1,           1.0 / 3.0,          1e-300, -123456789.98765432,
                                        6.02214076e23, 0.30000000000000004};
    for (size_t i = 0; i < values.size(); ++i) {
        Json::Value row;
        row["id"] = static_cast<int>(i);
        row["v"] = values[i];
        db->insert("t", row, false);
    }
    // Reads the column as a double straight from SQLite, because query() gives texts and their
    // rounding could hide or cause a difference.
    sqlite3* check = nullptr;
    ASSERT_EQ(sqlite3_open(dataPath("pool.db").c_str(), &check), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(check, "SELECT v FROM t ORDER BY id;", -1, &stmt, nullptr), SQLITE_OK);
    for (double expected : values) {
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_double(stmt, 0), expected);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(check);
}

TEST(DatabaseRows, ReadColumnsLeniently) {
    // Leading digits count and the rest is dropped, so "12abc" gives 12 and an empty text 0.
    // Values beyond the range stop at its end: 99999999999 becomes 2147483647 and "1e400"
    // infinity.
    const DbRow row = {"12abc", "", "99999999999", "1.5x", "1e400", "0", "-7"};
    EXPECT_EQ(Database::toInt(row, 0), 12);
    EXPECT_EQ(Database::toInt(row, 1), 0);
    EXPECT_EQ(Database::toInt(row, 2), INT_MAX);
    EXPECT_EQ(Database::toFloat(row, 3), 1.5f);
    EXPECT_EQ(Database::toFloat(row, 4), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(Database::toBool(row, 5));
    EXPECT_TRUE(Database::toBool(row, 6));
    EXPECT_EQ(Database::toString(row, 0), "12abc");
    // A column the row does not have reads as empty.
    EXPECT_EQ(Database::toString(row, 9), "");
    EXPECT_EQ(Database::toInt(row, 9), 0);
}

TEST_F(DatabaseTest, DelayedStatementsGoOutTogetherEveryFiveSeconds) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    auto* director = engine::Director::getInstance();

    db->delayedQuery("INSERT INTO config VALUES ('a', '1');");
    db->delayedQuery("INSERT INTO config VALUES ('b', '2');");
    // 4.9 seconds stay short of the five; the next 0.2 bring the sum to 5.1 and set off the flush.
    // The wait comes even here, so that rows written too early would be seen.
    director->stepFrame(4.9f);
    waitForBatches(db);
    EXPECT_TRUE(configNames(db).empty());

    director->stepFrame(0.2f);
    waitForBatches(db);
    EXPECT_EQ(configNames(db), (std::vector<std::string>{"a", "b"}));

    // A worker may delay a statement too; it goes out with the next flush.
    std::thread([db] { db->delayedQuery("INSERT INTO config VALUES ('c', '3');"); }).join();
    director->stepFrame(5.0f);
    waitForBatches(db);
    EXPECT_EQ(configNames(db), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DatabaseTest, CloseWaitsForTheRunningBatchAndWritesWhatIsDelayed) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);

    db->backgroundQuery(std::vector<std::string>{SLOW_STATEMENT, "INSERT INTO config VALUES ('batch', '1');"},
                        false, "");
    db->close();
    // Had close() not waited, the batch's last statement would still be to come (and would
    // open the file again).
    EXPECT_FALSE(db->isOpen());
    // Looks at the file by its path, since a query on db would open it again.
    EXPECT_EQ(storedConfigNames(), std::vector<std::string>{"batch"});

    db->open();
    db->backgroundQuery(
        std::vector<std::string>{SLOW_STATEMENT, "INSERT INTO config VALUES ('second', '1');"}, false, "");
    // The running batch takes its turn first and close() then writes what is delayed, hence
    // "second" before "delayed".
    db->delayedQuery("INSERT INTO config VALUES ('delayed', '1');");
    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(storedConfigNames(), (std::vector<std::string>{"batch", "second", "delayed"}));

    // Closing a closed file with delayed statements opens it to write them; no flush timer may
    // outlive that, so later statements wait for the next open().
    db->delayedQuery("INSERT INTO config VALUES ('while closed', '1');");
    db->close();
    db->delayedQuery("INSERT INTO config VALUES ('later', '1');");
    // Five seconds would set off a flush if a timer were left running; "later" is kept in memory
    // and goes out once the file has been opened again and the time has passed.
    engine::Director::getInstance()->stepFrame(5.0f);
    waitForBatches(db);
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(storedConfigNames(), (std::vector<std::string>{"batch", "second", "delayed", "while closed"}));
    db->open();
    engine::Director::getInstance()->stepFrame(5.0f);
    waitForBatches(db);
    EXPECT_EQ(configNames(db),
              (std::vector<std::string>{"batch", "second", "delayed", "while closed", "later"}));
}

// Batches run in the order asked, after a lock holder that came first, and asking never waits:
// neither for the lock nor for the batches before (a frame would wait as long as they run).
TEST_F(DatabaseTest, BatchesRunInTheOrderAskedFromAnyThreadAndTheAskerNeverWaits) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    // A plain int is enough because the listener runs inside postAll(), which this thread calls.
    int saved = 0;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        engine::EventListenerCustom::create("saved", [&](engine::EventCustom*) { ++saved; }), 1);

    std::atomic<bool> holding{false}, asked{false}, askedWhileHeld{false};
    std::thread holder([&] {
        db->lock();
        holding = true;
        // The askers below return while the lock is held; were they to wait for it, this gives
        // up after two seconds and lets them go.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!asked && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        askedWhileHeld = asked.load();
        db->query("INSERT INTO config VALUES ('holder', '1');", false);
        db->unlock();
    });
    while (!holding) std::this_thread::yield();
    db->backgroundQuery(std::vector<std::string>{SLOW_STATEMENT, "INSERT INTO config VALUES ('first', '1');"},
                        true, "saved");
    // Joining right away is the check: the thread can end only if backgroundQuery() returned, and
    // the lock is still held then. Only after both calls does asked become true, so the holder
    // sees it before its deadline if neither call waited.
    std::thread second([&] { db->backgroundQuery("INSERT INTO config VALUES ('second', '1');", false, "saved"); });
    second.join();
    asked = true;
    holder.join();
    EXPECT_TRUE(askedWhileHeld) << "asking for a batch waited for the lock";

    waitForBatches(db);
    EXPECT_EQ(configNames(db), (std::vector<std::string>{"holder", "first", "second"}));
    EXPECT_TRUE(postUntil([&] { return saved >= 2; }));
    // One more post lets a surplus event show up, so the exact count of 2 means something.
    NotificationQueue::postAll();
    EXPECT_EQ(saved, 2);
}

TEST_F(DatabaseTest, AFailedStatementDoesNotStopTheBatchOrLeaveItsTransactionOpen) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    int done = 0;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        engine::EventListenerCustom::create("done", [&](engine::EventCustom*) { ++done; }), 1);
    // The bad statement stands in the middle: "a" must survive it and "b" still run. The event
    // comes all the same, once for the batch.
    const std::vector<std::string> batch = {"INSERT INTO config VALUES ('a', '1');",
                                            "INSERT INTO nowhere VALUES (1);",
                                            "INSERT INTO config VALUES ('b', '1');"};

    db->backgroundQuery(batch, true, "done");
    EXPECT_TRUE(postUntil([&] { return done >= 1; }));
    NotificationQueue::postAll();
    EXPECT_EQ(done, 1);
    // Another connection sees just committed rows, so this also shows that the batch's transaction
    // was ended.
    EXPECT_EQ(storedConfigNames(), (std::vector<std::string>{"a", "b"}));

    // On the calling thread the first failure comes back once the batch has ended.
    EXPECT_THROW(db->query(std::vector<std::string>{"INSERT INTO nowhere VALUES (1);",
                                                    "INSERT INTO config VALUES ('c', '1');"},
                           true),
                 std::string);
    EXPECT_EQ(storedConfigNames(), (std::vector<std::string>{"a", "b", "c"}));
    // SQLite refuses to begin a transaction inside another, so this batch would throw if the
    // failed one had left its own open.
    EXPECT_NO_THROW(db->query(std::vector<std::string>{"INSERT INTO config VALUES ('d', '1');"}, true));
}

// Spins (yielding) until the condition holds; false after ten seconds.
bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The application closes the file while it goes to the background; a worker's statement in the
// meantime waits for the reopen instead of failing (or opening the file behind the close).
TEST_F(DatabaseTest, AWorkerStatementWhileTheFileIsClosedWaitsForTheReopen) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    // A batch still running when the close begins: the close waits for it.
    db->backgroundQuery(SLOW_STATEMENT, false, "");
    db->close();

    std::atomic<bool> failed{false};
    std::thread worker([&] {
        try {
            db->query("INSERT INTO config VALUES ('from worker', '1');", false);
        } catch (const std::string&) {
            failed = true;
        }
    });
    // Waits for the counter instead of a fixed time; once it is 1 the worker has really come to a
    // stop, and the two checks below mean that it neither opened the file nor wrote.
    ASSERT_TRUE(waitUntil([&] { return db->getStatementsWaitingForReopen() == 1; }));
    EXPECT_FALSE(db->isOpen());
    EXPECT_TRUE(storedConfigNames().empty());

    db->open();
    worker.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(configNames(db), std::vector<std::string>{"from worker"});

    // A batch asked while the file is closed waits as well; a batch of the GUI thread then opens
    // the file rather than wait behind it for ever.
    db->close();
    db->backgroundQuery("INSERT INTO config VALUES ('batch while closed', '1');", false, "");
    ASSERT_TRUE(waitUntil([&] { return db->getStatementsWaitingForReopen() == 1; }));
    waitForBatches(db);
    EXPECT_EQ(configNames(db), (std::vector<std::string>{"from worker", "batch while closed"}));

    // A second close while a worker waits does not wait for that worker.
    db->close();
    std::thread waiting([&] {
        try {
            db->query("SELECT 1;", true);
        } catch (const std::string&) {
            failed = true;
        }
    });
    ASSERT_TRUE(waitUntil([&] { return db->getStatementsWaitingForReopen() == 1; }));
    // Must return although the worker's statement is unfinished: that one is counted as waiting,
    // not as using the file.
    db->close();
    // A test's reset ends the wait with a failure rather than leaving the worker for ever.
    Database::resetForTests();
    waiting.join();
    EXPECT_TRUE(failed);
}

// Going to the background and back closes and opens the file over and over while workers go on
// querying: none of their statements may fail, however the close and the reopen fall around it.
TEST_F(DatabaseTest, WorkerStatementsNeverFailWhileTheFileIsClosedAndReopenedInALoop) {
    makeSeed("pool.db", CONFIG_SCHEMA);
    Database* db = Database::getInstance();
    db->init("pool.db", 2008, true);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> statements{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&] {
            while (!stop) {
                try {
                    db->query("SELECT count(*) FROM config;", true);
                } catch (const std::string&) {
                    ++failures;
                }
                ++statements;
                // A pause between statements, as real workers leave: two workers back to back
                // keep the file in use almost always, and a close waits until nothing uses it.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    // Many short rounds let the close meet the workers at different points of a statement. A round
    // ends with open(), so after the loop no worker is left waiting for a reopen and the joins
    // return.
    for (int i = 0; i < 3000; ++i) {
        db->close();
        db->open();
    }
    stop = true;
    for (std::thread& worker : workers) worker.join();
    // Without a finished statement the zero failures would prove nothing.
    EXPECT_GT(statements.load(), 0);
    EXPECT_EQ(failures.load(), 0) << "of " << statements.load() << " statements";
}

TEST_F(DatabaseTest, AWorkerThatOpensTheFileLeavesTheCountsAndTheTimerRight) {
    makeSeed("display.db", CONFIG_SCHEMA);
    engine::RefPtr<Database> display = makeDatabase();
    display->init("display.db", 2008, false);
    ASSERT_FALSE(display->isOpen());
    auto* director = engine::Director::getInstance();

    // The batch's worker is the first to touch the file, so the worker opens it.
    display->backgroundQuery("INSERT INTO config VALUES ('worker', '1');", false, "");
    waitForBatches(display.get());
    EXPECT_TRUE(display->isOpen());

    // A step of no time lets the timer be armed without using up any of its period, so the five
    // seconds that follow are a full one.
    director->stepFrame(0.0f);  // the flush timer is armed on the GUI thread
    display->delayedQuery("INSERT INTO config VALUES ('delayed', '1');");
    director->stepFrame(5.0f);
    waitForBatches(display.get());
    EXPECT_EQ(configNames(display.get()), (std::vector<std::string>{"worker", "delayed"}));

    // Returns only because every batch gave its count back.
    display->close();
    EXPECT_FALSE(display->isOpen());
}

}  // namespace
}  // namespace pool
