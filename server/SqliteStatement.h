#pragma once

#include <sqlite3.h>

#include <string>

#include "server/Database.h"
#include "server/Store.h"

namespace server {

// One prepared statement; binds by position. On a leased connection it comes from the
// connection's kept statements and goes back there reset; on a bare one it is prepared and
// finalised. Either way on every path.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) fail();
    }
    Statement(const Database::Lease& connection, const std::string& sql)
        : db_(connection), kept_(&connection.statements()), statement_(kept_->take(sql)) {
        if (statement_ == nullptr && sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
            fail();
        sql_ = sql;
    }
    ~Statement() {
        if (kept_)
            kept_->give(std::move(sql_), statement_);
        else
            sqlite3_finalize(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            fail();
        return *this;
    }
    Statement& bind(int index, long long value) {
        if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) fail();
        return *this;
    }
    Statement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    Statement& bind(int index, double value) {
        if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) fail();
        return *this;
    }
    // True while a row is ready.
    bool step() {
        int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail();
        return false;
    }
    // Runs a statement that returns no rows; false when a uniqueness constraint refused it.
    bool run() {
        int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE) return true;
        const int extended = sqlite3_extended_errcode(db_);
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) return false;
        fail();
        return false;
    }
    std::string text(int column) const {
        const unsigned char* value = sqlite3_column_text(statement_, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    long long integer(int column) const { return sqlite3_column_int64(statement_, column); }
    int integer32(int column) const { return static_cast<int>(sqlite3_column_int64(statement_, column)); }
    double real(int column) const { return sqlite3_column_double(statement_, column); }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    [[noreturn]] void fail() const { throw StoreError(sqlite3_errmsg(db_)); }

    sqlite3* db_;
    StatementCache* kept_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::string sql_;
};

// Runs statements that return no rows (schemas, pragmas); throws StoreError.
inline void execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StoreError(message);
    }
}

}  // namespace server
