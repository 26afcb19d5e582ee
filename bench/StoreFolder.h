#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"

namespace pool::bench {

// A fresh main database in a temporary folder, made from a seed with the "config" table.
class StoreFolder {
public:
    // inMemory: on a RAM file system where there is one, so that writing the batch between
    // timed rounds costs no disk syncs.
    // moreSchema: further tables of the seed.
    explicit StoreFolder(bool inMemory, const std::string& moreSchema = "") {
        std::string pattern =
            std::string(inMemory && std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
            "/config-store-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        std::filesystem::create_directories(root_ / "package");
        std::filesystem::create_directories(root_ / "data");
        sqlite3* db = nullptr;
        sqlite3_open((root_ / "package" / "pool.db").c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE config (name TEXT PRIMARY KEY, value TEXT);", nullptr, nullptr, nullptr);
        if (!moreSchema.empty()) sqlite3_exec(db, moreSchema.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        engine::FileUtils::getInstance()->setSearchPaths({(root_ / "package").string()});
        engine::FileUtils::getInstance()->setWritablePath((root_ / "data").string());
        engine::UserDefault::getInstance()->reload();
        pool::Database::getInstance()->init("pool.db", 2008, false);
    }
    ~StoreFolder() {
        pool::Database::getInstance()->close();
        pool::resetConfigStoreForTests();
        std::filesystem::remove_all(root_);
    }

private:
    std::filesystem::path root_;
};

}  // namespace pool::bench
