// Build-time tool: creates a seed database of the application package from SQL files.
// Usage: seed-db OUTPUT.db INPUT.sql...
// The database is built beside the output and renamed over it only when every file ran, so a
// broken SQL file fails the build instead of shipping a half-made seed.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool run(sqlite3* db, const std::string& sql, const std::string& source) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "seed-db: %s: %s\n", source.c_str(), error ? error : "unknown error");
    sqlite3_free(error);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: seed-db OUTPUT.db INPUT.sql...\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string building = output + ".building";
    std::remove(building.c_str());

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "seed-db: cannot create %s: %s\n", building.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    bool ok = run(db, "BEGIN TRANSACTION;", building);
    for (int i = 2; ok && i < argc; ++i) {
        std::string sql;
        if (!readFile(argv[i], sql)) {
            std::fprintf(stderr, "seed-db: cannot read %s\n", argv[i]);
            ok = false;
            break;
        }
        ok = run(db, sql, argv[i]);
    }
    ok = ok && run(db, "END TRANSACTION;", building);
    // A small, defragmented file: it is copied whole at every version change.
    ok = ok && run(db, "VACUUM;", building);
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (!ok || std::rename(building.c_str(), output.c_str()) != 0) {
        if (ok)
            std::fprintf(stderr, "seed-db: cannot write %s\n", output.c_str());
        std::remove(building.c_str());
        return 1;
    }
    return 0;
}
