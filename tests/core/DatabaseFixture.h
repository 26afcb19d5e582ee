/*
 * Gives each database test its own folders and ways to look at the files without going through the
 * Database being tested. SetUp() points the global FileUtils and UserDefault at the new folders.
 * The helpers then prepare seeds and stored files before init() and check afterwards what is
 * really on disk, through separate SQLite connections or as plain bytes. TearDown() closes only
 * the Database singleton, so a test that makes a Database of its own closes it itself.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "core/Database.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"

namespace pool {

using NullableRows = std::vector<std::vector<std::optional<std::string>>>;

// Real SQLite files in a fresh temporary folder: "package/" is a search path holding the seed
// copies and migration files, "data/" is the writable directory.
class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = makeTempDir("database-test");
        std::filesystem::create_directories(root_ / "package" / "migrations");
        std::filesystem::create_directories(root_ / "data");
        engine::FileUtils::getInstance()->addSearchPath((root_ / "package").string());
        engine::FileUtils::getInstance()->setWritablePath((root_ / "data").string());
        // Comes after the change of folder, so that stored versions from an earlier test do not
        // carry over.
        engine::UserDefault::getInstance()->reload();
    }

    void TearDown() override {
        // Closing may still write delayed statements, so it has to happen while the folder exists.
        Database::getInstance()->close();
        std::filesystem::remove_all(root_);
    }

    std::string packagePath(const std::string& name) const { return (root_ / "package" / name).string(); }
    std::string dataPath(const std::string& name) const { return (root_ / "data" / name).string(); }

    // Opening creates a missing file, so the first call for a path also makes the database.
    static void exec(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Reads through a connection of its own, NULL kept apart from the empty text.
    static NullableRows select(const std::string& path, const std::string& sql) {
        NullableRows rows;
        sqlite3* db = nullptr;
        // Read-only, so that looking at a missing file is a failure instead of quietly creating an
        // empty one.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                if (text)
                    rows.back().emplace_back(reinterpret_cast<const char*>(text));
                else
                    rows.back().emplace_back(std::nullopt);
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rows;
    }

    void writePackageFile(const std::string& name, const std::string& text) const {
        // Binary mode keeps the bytes as given, line ends included.
        std::ofstream out(packagePath(name), std::ios::binary);
        out << text;
    }

    static std::string readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // The key is the file name with "db-version" straight after it, as in "pool.dbdb-version", and
    // must match the one Database uses. 0 means that no version is stored.
    static int storedVersion(const std::string& fileName) {
        return engine::UserDefault::getInstance()->getIntegerForKey(fileName + "db-version", 0);
    }
    static void setStoredVersion(const std::string& fileName, int version) {
        engine::UserDefault::getInstance()->setIntegerForKey(fileName + "db-version", version);
    }

    static unsigned permissions(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // The mask drops the file type and keeps the permission bits, so a regular file of mode
        // 0100600 gives 0600.
        return info.st_mode & 0777;
    }

    std::filesystem::path root_;
};

}  // namespace pool
