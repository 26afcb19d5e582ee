/*
 * Checks that each error code the server can list has one non-empty English text in the display
 * database. The database is built in memory from the SQL scripts themselves, so a code added
 * without its text fails here. The schema must run before the other scripts, which fill its
 * tables.
 */
#include "server/ErrorCode.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace server {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The display database as the package builds it: the schema, then every "display-*.sql".
TEST(ErrorCodeTest, EveryCodeHasAnEnglishText) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::filesystem::path dir = POOL_SQL_DIR;
    // A directory is listed in no fixed order; the set sorts the paths, so the scripts run in the
    // same order each time. The schema, display.sql, lacks the dash and is not picked up twice.
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind("display-", 0) == 0) files.insert(entry.path());
    ASSERT_EQ(sqlite3_exec(db, readFile(dir / "display.sql").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    for (const auto& file : files) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, readFile(file).c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << file << ": " << (error ? error : "");
        // SQLite sets the message only on failure, and freeing a null pointer does nothing. The
        // check above does not stop the test, so this line is reached either way.
        sqlite3_free(error);
    }
    for (ErrorCode code : ALL_ERROR_CODES) {
        std::string name = "error_" + std::to_string(static_cast<int>(code));
        SCOPED_TRACE(name);
        sqlite3_stmt* query = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT label_text FROM localised_text WHERE text_name = ? AND language = 'en'",
                                     -1, &query, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(query, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
        EXPECT_NE(std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))), "");
        EXPECT_EQ(sqlite3_step(query), SQLITE_DONE);  // one row only
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
}

}  // namespace
}  // namespace server
