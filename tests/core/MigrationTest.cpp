/*
 * Follows database migrations from their text files to the rows they produce. Parsing tests feed
 * lines to the reader and check which are skipped, which stop it with an error and how several
 * mappings of one table combine. The other tests build an old and a new database file, let a
 * migration read from the old and then run on the new, and compare the rows on disk. A migration
 * must read before it runs, and the new database is closed before its file is inspected.
 */
#include "core/Migration.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "core/Database.h"

namespace pool {
namespace {

// Expected values are written as JSON too, and the check makes a typing error in one fail the test
// instead of comparing against null.
Json::Value json(const std::string& text) {
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

// The prefixes keep a table and a transformation of the same name apart in the comparisons.
std::vector<std::string> namesOf(const Migrations& migrations) {
    std::vector<std::string> names;
    for (const auto& entry : migrations.tables) names.push_back("table:" + entry.first);
    for (const auto& entry : migrations.transformations) names.push_back("transform:" + entry.first);
    return names;
}

// The file name given here is the one the error messages are expected to quote. Errors are thrown
// on to the caller.
Migrations parse(const std::string& text) {
    Migrations migrations;
    parseMigrationFile(text, "test.txt", migrations);
    return migrations;
}

// Adds a way to open a prepared file without start-up replacing it: the SQL is run on the file
// first, and the stored version equals the one asked for, so nothing counts as out of date.
class MigrationTest : public DatabaseFixture {
protected:
    // A database file of the data folder, opened as it stands.
    engine::RefPtr<Database> openStored(const char* fileName, const std::string& sql) {
        exec(dataPath(fileName), sql);
        setStoredVersion(fileName, 1);
        engine::RefPtr<Database> db(new Database());
        // The new object starts with a reference of its own and RefPtr adds another; giving up the
        // first leaves RefPtr as the sole owner. The migrations below are created the same way.
        db->release();
        db->init(fileName, 1, false);
        return db;
    }
};

// With 2000 stored, 1990 is too old while 2005 and 2008 are loaded. The line ending in \r\n shows
// that the carriage return does not become part of the version.
TEST_F(MigrationTest, LoadsTheVersionsAfterTheStoredOneOnly) {
    writePackageFile("migrations/migrations.txt", "1990\n2005\r\n2008\n2010\n");
    writePackageFile("migrations/migration1990.txt",
                     "{\"transform\": \"t1990\", \"query\": \"SELECT 1;\"}\n");
    writePackageFile("migrations/migration2005.txt",
                     "{\"transform\": \"t2005\", \"query\": \"SELECT 1;\"}\n");
    writePackageFile("migrations/migration2008.txt", "{\"table\": \"config\"}\n");
    // 2010 is listed without a file: skipped.

    EXPECT_EQ(namesOf(loadMigrations(2000)), (std::vector<std::string>{"table:config", "transform:t2005"}));
    // A version equal to the stored one has already been applied, so it is left out.
    EXPECT_EQ(namesOf(loadMigrations(2008)), std::vector<std::string>{});
}

TEST_F(MigrationTest, AMissingVersionListGivesNoMigration) {
    EXPECT_TRUE(loadMigrations(0).empty());
}

// A table name that is not a text counts as an unknown shape, and so does a valid object with
// anything after it. The 5000 open brackets go past the JSON reader's nesting limit and must be
// skipped like any other bad line.
TEST(MigrationParsing, SkipsLinesOfNoKnownShape) {
    const Migrations migrations = parse(
        "# a comment\n"
        "\n"
        "not json\n"
        "[1, 2]\n"
        "{\"other\": 1}\n"
        "{\"table\": 5}\n"
        "{\"table\": \"config\"} trailing\n"
        "{\"table\": \"kept\", \"columns\": [0, \"'x'\", {\"merge\": \"m\"}]}\r\n" +
        std::string(5000, '[') + "\n");
    EXPECT_EQ(namesOf(migrations), std::vector<std::string>{"table:kept"});
    EXPECT_EQ(migrations.tables.at("kept")->getMapping(), json("[0, \"'x'\", {\"merge\": \"m\"}]"));
}

// Once a line names a table or transformation as a text, a mistake in it is an error and no longer
// a line to skip. Among the mistakes are an empty name, a column list that is empty or no list,
// indexes that are negative, fractional or too large for an int, and a merge object with an extra
// member.
TEST(MigrationParsing, FailsOnALineThatNamesAMigrationButIsMalformed) {
    const std::vector<std::string> lines = {
        "{\"table\": \"\"}",
        "{\"table\": \"t\", \"columns\": {}}",
        "{\"table\": \"t\", \"columns\": \"all\"}",
        "{\"table\": \"t\", \"columns\": []}",
        "{\"table\": \"t\", \"columns\": [-1]}",
        "{\"table\": \"t\", \"columns\": [1.5]}",
        "{\"table\": \"t\", \"columns\": [true]}",
        "{\"table\": \"t\", \"columns\": [[0]]}",
        "{\"table\": \"t\", \"columns\": [\"\"]}",
        "{\"table\": \"t\", \"columns\": [{\"merge\": 3}]}",
        "{\"table\": \"t\", \"columns\": [{\"merge\": \"a\", \"extra\": 1}]}",
        "{\"table\": \"t\", \"columns\": [9999999999]}",
        "{\"transform\": \"\", \"query\": \"SELECT 1;\"}",
        "{\"transform\": \"t\"}",
        "{\"transform\": \"t\", \"query\": 5}",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        try {
            // The comment in front puts the faulty line second, so the message must count skipped
            // lines too.
            parse("# first\n" + line + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const std::string& message) {
            EXPECT_NE(message.find("test.txt line 2"), std::string::npos) << message;
        }
    }
}

// An index in the later mapping picks an entry of the earlier one: 1 finds 0, 0 finds 2 and 2
// finds 'x'. Texts and merges carry over unchanged. The line without columns, in between, alters
// nothing.
TEST(MigrationParsing, ResolvesALaterMappingThroughTheEarlierOne) {
    Migrations migrations = parse(
        "{\"table\": \"cue\", \"columns\": [2, 0, \"'x'\"]}\n"
        "{\"table\": \"cue\"}\n"
        "{\"table\": \"cue\", \"columns\": [1, 0, 2, \"7\", {\"merge\": \"m\"}]}\n");
    EXPECT_EQ(migrations.tables.at("cue")->getMapping(), json("[0, 2, \"'x'\", \"7\", {\"merge\": \"m\"}]"));

    // A first mapping of every column takes the later one as it stands.
    Migrations fromNull = parse("{\"table\": \"t\"}\n{\"table\": \"t\", \"columns\": [1, 0]}\n");
    EXPECT_EQ(fromNull.tables.at("t")->getMapping(), json("[1, 0]"));

    // The earlier mapping yields two columns, so index 2 points past its end.
    EXPECT_THROW(parse("{\"table\": \"t\", \"columns\": [0, 1]}\n{\"table\": \"t\", \"columns\": [2]}\n"),
                 std::string);
}

TEST(MigrationParsing, KeepsTheFirstTransformationOfANameApartFromTables) {
    Migrations migrations;
    parseMigrationFile("{\"transform\": \"config\", \"query\": \"SELECT 1;\"}\n", "a.txt", migrations);
    parseMigrationFile("{\"transform\": \"config\", \"query\": \"SELECT 2;\"}\n{\"table\": \"config\"}\n",
                       "b.txt", migrations);
    EXPECT_EQ(migrations.transformations.at("config")->getQuery(), "SELECT 1;");
    EXPECT_EQ(migrations.tables.count("config"), 1u);
}

// A null mapping copies all columns in their order. NULL and the empty text must stay different,
// which is why the expected rows use nullopt for one and "" for the other.
TEST_F(MigrationTest, EveryColumnMappingCopiesOldRowsKeepingNullsAndQuotes) {
    engine::RefPtr<Database> old =
        openStored("old.db",
                   "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, note TEXT);"
                   "INSERT INTO item VALUES (1, 'it''s', NULL);"
                   "INSERT INTO item VALUES (2, '', 'n');");
    engine::RefPtr<Database> fresh =
        openStored("new.db", "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, note TEXT);");

    auto migration = engine::RefPtr<TableMigration>(new TableMigration("item", Json::Value()));
    migration->release();
    migration->readData(old.get());
    migration->run(fresh.get());
    // Closed first, because select opens the file anew by its path.
    fresh->close();

    const NullableRows expected = {{"1", "it's", std::nullopt}, {"2", "", "n"}};
    EXPECT_EQ(select(dataPath("new.db"), "SELECT id, name, note FROM item ORDER BY id;"), expected);
}

TEST_F(MigrationTest, AColumnMappingTakesIndexesTextsAndMergedValues) {
    engine::RefPtr<Database> old =
        openStored("old.db",
                   "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, note TEXT);"
                   "INSERT INTO item VALUES (1, 'one', NULL);"
                   "INSERT INTO item VALUES (2, 'two', 'n');");
    engine::RefPtr<Database> fresh =
        openStored("new.db",
                   "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, score TEXT, kind TEXT, note TEXT);"
                   "INSERT INTO item VALUES (1, 'seed', 'it''s 10', 'seed', 'seed');"
                   "INSERT INTO item VALUES (3, 'other', '30', 'seed', 'seed');");

    // Each entry fills the new column at its position: old columns 0 and 1 go to id and name,
    // score keeps the value already in the new file, kind gets a fixed SQL text with its own
    // quotes, and note takes old column 2. Row 1 thus loses its seed values except the score, and
    // row 3, unknown to the old file, stays as it was.
    auto migration = engine::RefPtr<TableMigration>(
        new TableMigration("item", json("[0, 1, {\"merge\": \"score\"}, \"'fixed'\", 2]")));
    migration->release();
    migration->readData(old.get());
    migration->run(fresh.get());
    fresh->close();

    // Row 2 has no row in the new file, so its merged value is the empty text.
    const NullableRows expected = {{"1", "one", "it's 10", "fixed", std::nullopt},
                                   {"2", "two", "", "fixed", "n"},
                                   {"3", "other", "30", "seed", "seed"}};
    EXPECT_EQ(select(dataPath("new.db"), "SELECT * FROM item ORDER BY id;"), expected);
}

// The seed row survives: an old table without rows does not clear the new one.
TEST_F(MigrationTest, AnEmptyOldTableWritesNothing) {
    engine::RefPtr<Database> old =
        openStored("old.db", "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT);");
    engine::RefPtr<Database> fresh = openStored(
        "new.db",
        "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO item VALUES (1, 'seed');");

    auto migration = engine::RefPtr<TableMigration>(new TableMigration("item", json("[0, 1]")));
    migration->release();
    migration->readData(old.get());
    migration->run(fresh.get());
    fresh->close();

    const NullableRows expected = {{"1", "seed"}};
    EXPECT_EQ(select(dataPath("new.db"), "SELECT * FROM item;"), expected);
}

TEST_F(MigrationTest, AnIndexPastTheOldRowFailsTheRun) {
    engine::RefPtr<Database> old =
        openStored("old.db", "CREATE TABLE item (id INTEGER, name TEXT); INSERT INTO item VALUES (1, 'a');");
    engine::RefPtr<Database> fresh =
        openStored("new.db", "CREATE TABLE item (id INTEGER, name TEXT, x TEXT);");

    // Index 2 asks for a third column of a row that has two. Reading passes, and only the run,
    // where the mapping is applied, throws.
    auto migration = engine::RefPtr<TableMigration>(new TableMigration("item", json("[0, 1, 2]")));
    migration->release();
    migration->readData(old.get());
    EXPECT_THROW(migration->run(fresh.get()), std::string);
}

TEST_F(MigrationTest, ATransformationRunsItsStatementOnTheNewFile) {
    engine::RefPtr<Database> fresh = openStored(
        "new.db", "CREATE TABLE config (name TEXT, value TEXT); INSERT INTO config VALUES ('lu', '5');");
    auto migration = engine::RefPtr<TransformationMigration>(
        new TransformationMigration("UPDATE config SET value = '0' WHERE name = 'lu';"));
    migration->release();
    // A transformation copies no rows, so this test needs no old file and hands the same database
    // to both calls; the change comes from the statement alone.
    migration->readData(fresh.get());
    migration->run(fresh.get());
    fresh->close();

    const NullableRows expected = {{"0"}};
    EXPECT_EQ(select(dataPath("new.db"), "SELECT value FROM config;"), expected);
}

}  // namespace
}  // namespace pool
