#include "core/Database.h"

#include <exception>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <set>
#include <system_error>

#include "core/Migration.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/OutsideWork.h"
#include "engine/base/Scheduler.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"

namespace pool {

namespace {

constexpr const char* VERSION_KEY_SUFFIX = "db-version";
constexpr const char* FLUSH_TIMER_KEY = "flushDelayedQueries";
constexpr float FLUSH_INTERVAL = 5.0f;
constexpr const char* BEGIN_TRANSACTION = "BEGIN TRANSACTION;";
constexpr const char* END_TRANSACTION = "END TRANSACTION;";
constexpr const char* ROLLBACK_TRANSACTION = "ROLLBACK TRANSACTION;";
// A replacement file is built here, next to the old one, and renamed over it when complete.
constexpr const char* NEW_FILE_SUFFIX = ".new";
constexpr const char* JOURNAL_SUFFIX = "-journal";
constexpr const char* NO_SYNC_PRAGMA = "PRAGMA synchronous = OFF;";
constexpr const char* MEMORY_JOURNAL_PRAGMA = "PRAGMA journal_mode = MEMORY;";
constexpr mode_t OWNER_ONLY = 0600;
constexpr const char* NUL_IN_LITERAL = "' || char(0) || '";

// Process-wide locks shared by every instance. Nested only as dbUnusedMutex, then
// lockAttemptsMutex (in waitUntilUnused).
std::mutex& lockAttemptsMutex() {
    static std::mutex m;
    return m;
}
// A background batch as asked for, waiting in the queue of the batch worker.
struct QueuedBatch {
    Database* database = nullptr;
    std::vector<std::string> statements;
    bool transaction = false;
    std::string eventName;
    unsigned long long turn = 0;
};

// The query lock, taken in turns: a batch or a lock() holder draws its turn when it asks and
// holds the lock while its turn is served, so they run in the order asked. A background batch
// draws its turn on the asking thread and waits for it on the batch worker, so the asker goes on
// at once: a frame never waits for a batch the GUI thread asked for, however long the batch
// before it takes. One worker runs the queued batches one after another and ends when the queue
// is empty.
struct QueryTurns {
    std::mutex mutex;
    std::condition_variable served;
    unsigned long long next = 0;
    unsigned long long serving = 0;
    std::deque<QueuedBatch> batches;
    bool workerRunning = false;
};
QueryTurns& queryTurns() {
    // Never destroyed: the detached batch worker may still hand the lock on while the process
    // exits, after the statics' destructors have run.
    static auto* turns = new QueryTurns;
    return *turns;
}
// How often a GUI thread waiting for its turn looks whether a worker waits for the reopen that
// only the GUI thread can make.
constexpr std::chrono::milliseconds REOPEN_LOOK_INTERVAL{20};

std::mutex& dbUnusedMutex() {
    static std::mutex m;
    return m;
}
std::condition_variable& dbUnusedCond() {
    static std::condition_variable c;
    return c;
}

// Values inside a statement may be secrets (the session token is a setting), so the logged
// statement shows each quoted literal as '?'.
std::string redactQuotedValues(const std::string& sql) {
    std::string out;
    out.reserve(sql.size());
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        if (sql[i] != '\'') {
            out += sql[i++];
            continue;
        }
        out += "'?'";
        ++i;
        while (i < n) {
            if (sql[i] == '\'') {
                if (i + 1 < n && sql[i + 1] == '\'') {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
    }
    return out;
}

// SQLite's message may quote part of the statement ("near \"...\"", "unrecognized token: \"...\""),
// which can be the start of a value: every quoted fragment is shown as "?".
std::string redactMessage(const std::string& message) {
    std::string out;
    out.reserve(message.size());
    size_t i = 0;
    while (i < message.size()) {
        const size_t open = message.find('"', i);
        if (open == std::string::npos) {
            out.append(message, i, std::string::npos);
            break;
        }
        out.append(message, i, open - i);
        const size_t close = message.rfind('"');
        if (close == open) {  // unterminated: the rest is the fragment
            out += "\"?";
            break;
        }
        // The fragment runs to the last quote: a value may hold quotes of its own.
        out += "\"?\"";
        i = close + 1;
    }
    return out;
}

[[noreturn]] void fail(const std::string& sql, int code, const std::string& message) {
    const std::string redacted = redactMessage(message);
    engine::log("Failed query: %s", redactQuotedValues(sql).c_str());
    engine::log("Error %i: %s\n", code, redacted.c_str());
    throw redacted;
}

std::string quoted(const std::string& text) {
    // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    return "'" + Database::escape(text) + "'";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

bool isIdentifier(const std::string& name) {
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

std::string sqlValue(const std::string& table, const std::string& column, const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue:
            return "NULL";
        case Json::stringValue:
            return quoted(value.asString());
        case Json::intValue:
            return std::to_string(value.asLargestInt());
        case Json::uintValue:
            return std::to_string(value.asLargestUInt());
        case Json::realValue: {
            // 17 significant digits bring every double back bit for bit.
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%.17g", value.asDouble());
            return buffer;
        }
        case Json::booleanValue:
            return value.asBool() ? "1" : "0";
        default:
            throw std::string("Insert into " + table + ": the value of " + column +
                              " is neither a text, a number, a bool nor null");
    }
}

// Creates the file empty and private unless it exists; SQLite would create it world-readable.
bool ensurePrivateFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, OWNER_ONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool writePrivateFile(const std::string& path, const std::vector<unsigned char>& data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, OWNER_ONLY);
    if (fd < 0)
        return false;
    size_t written = 0;
    bool ok = true;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The rename that follows must never put an incomplete file in place.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool syncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// A left-over journal beside a file that is about to be replaced would be rolled back into the
// replacement at its first open.
void removeWithJournal(const std::string& path) {
    ::unlink(path.c_str());
    ::unlink((path + JOURNAL_SUFFIX).c_str());
}

// The package's copy, never the writable directory's file of the same name.
std::vector<unsigned char> readSeedCopy(const std::string& fileName) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    for (std::string dir : files->getSearchPaths()) {
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
        if (dir == writable)
            continue;
        const std::string candidate = dir + fileName;
        if (files->isFileExist(candidate))
            return files->getDataFromFile(candidate);
    }
    return {};
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

// Gives up one user and the query lock however the holder leaves.
struct UnlockOnExit {
    Database* db;
    ~UnlockOnExit() { db->unlock(); }
};

}  // namespace

Database* Database::getInstance() {
    static Database* instance = new Database();
    return instance;
}

Database::Database() : guiThread_(std::this_thread::get_id()) {}

Database::~Database() {
    scheduler()->unscheduleAllForTarget(this);
    waitUntilUnused();
    closeHandle();
}

std::string Database::pathOf(const char* fileName) const {
    return engine::FileUtils::getInstance()->getWritablePath() + fileName;
}

void Database::init(const char* fileName, int version, bool withMigrations) {
    // Callers catch the failure text; anything else thrown on the way (file system, JSON) is
    // turned into one, so a damaged file can never end the launch.
    try {
        initFile(fileName, version, withMigrations);
    } catch (const std::exception& error) {
        engine::log("Failed to prepare %s: %s", fileName, error.what());
        throw std::string(error.what());
    }
}

void Database::initFile(const char* fileName, int version, bool withMigrations) {
    fileName_ = fileName;
    guiThread_ = std::this_thread::get_id();
    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    const std::string versionKey = std::string(fileName) + VERSION_KEY_SUFFIX;
    const int storedVersion = defaults->getIntegerForKey(versionKey, 0);

    if (storedVersion == version) {
        open();
        checkReadable();
        if (withMigrations)
            addMissingSeedTables();
        return;
    }

    const std::string path = pathOf(fileName);
    Migrations migrations;
    if (withMigrations && engine::FileUtils::getInstance()->isFileExist(path)) {
        migrations = loadMigrations(storedVersion);
        open();
        checkReadable();
        for (auto& entry : migrations.tables) entry.second->readData(this);
        for (auto& entry : migrations.transformations) entry.second->readData(this);
        // Nothing to carry over: keep the old file in use and ask again at the next start.
        if (migrations.empty()) {
            addMissingSeedTables();
            return;
        }
    }

    replaceWithSeed(path, withMigrations ? &migrations : nullptr);
    if (withMigrations)
        open();
    defaults->setIntegerForKey(versionKey, version);
}

void Database::replaceWithSeed(const std::string& path, const Migrations* migrations) {
    // The old file stays untouched until the new one is complete, so a failed migration leaves
    // the player's rows and the stored version as they were.
    const std::string freshPath = path + NEW_FILE_SUFFIX;
    removeWithJournal(freshPath);
    if (!writePrivateFile(freshPath, readSeedCopy(fileName_.load()))) {
        ::unlink(freshPath.c_str());
        throw std::string("Could not write " + freshPath);
    }

    // Statements delayed until now stay in the list for the new file, not the one replaced.
    scheduler()->unscheduleAllForTarget(this);
    waitUntilUnused();
    closeHandle();

    if (migrations && !migrations->empty()) {
        try {
            openPath(freshPath);
            // The new file is thrown away if anything goes wrong before the rename, so it needs
            // no journal on disk and no sync per row; one sync before the rename makes it durable.
            query(NO_SYNC_PRAGMA, false);
            query(MEMORY_JOURNAL_PRAGMA, true);
            for (const auto& entry : migrations->tables) entry.second->run(this);
            for (const auto& entry : migrations->transformations) entry.second->run(this);
        } catch (...) {
            closeHandle();
            removeWithJournal(freshPath);
            throw;
        }
        closeHandle();
        if (!syncFile(freshPath)) {
            removeWithJournal(freshPath);
            throw std::string("Could not write " + freshPath);
        }
    }

    ::unlink((path + JOURNAL_SUFFIX).c_str());
    if (!engine::FileUtils::getInstance()->renameFile(freshPath, path)) {
        removeWithJournal(freshPath);
        throw std::string("Could not replace " + path);
    }
}

void Database::replaceWithSeedCopy(const char* fileName, int version) {
    fileName_ = fileName;
    guiThread_ = std::this_thread::get_id();
    scheduler()->unscheduleAllForTarget(this);
    waitUntilUnused();
    closeHandle();
    const std::string path = pathOf(fileName);
    removeWithJournal(path);
    replaceWithSeed(path, nullptr);
    open();
    checkReadable();
    engine::UserDefault::getInstance()->setIntegerForKey(std::string(fileName) + VERSION_KEY_SUFFIX, version);
}

namespace {

// Name and statement of every table of a seed copy, in the seed's order.
std::vector<std::pair<std::string, std::string>> seedTables(const std::vector<unsigned char>& seed) {
    std::vector<std::pair<std::string, std::string>> tables;
    sqlite3* db = nullptr;
    if (seed.empty() || sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return tables;
    }
    // SQLite frees its own copy of the bytes with the connection.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(seed.size()));
    if (copy) {
        std::copy(seed.begin(), seed.end(), copy);
        const int rc = sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(seed.size()),
                                           static_cast<sqlite3_int64>(seed.size()),
                                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
        sqlite3_stmt* stmt = nullptr;
        if (rc == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL "
                                   "ORDER BY rowid;",
                               -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return tables;
}

}  // namespace

void Database::addMissingSeedTables() {
    // A file copied from an older seed lacks the tables added since; they are made empty as the
    // seed has them, and every row the file holds stays.
    std::unique_ptr<DbResult> present = query("SELECT name FROM sqlite_master WHERE type = 'table';", true);
    std::set<std::string> names;
    for (const DbRow& row : *present)
        names.insert(toString(row, 0));
    for (const auto& [name, sql] : seedTables(readSeedCopy(fileName_.load()))) {
        if (names.count(name))
            continue;
        engine::log("Adding the table %s to %s", name.c_str(), fileName_.load());
        query(sql, false);
    }
}

void Database::checkReadable() {
    // Opening is lazy in SQLite; reading the schema tells a damaged file at once.
    query("SELECT count(*) FROM sqlite_master;", true);
}

bool Database::openPath(const std::string& path) {
    std::unique_lock<std::shared_mutex> guard(handleMutex_);
    if (handle_.load() != nullptr)
        return true;
    ensurePrivateFile(path);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // A connection that failed to open is kept: its statements then fail with its message.
    handle_.store(db);
    if (rc != SQLITE_OK) {
        engine::log("Could not open %s: %s", path.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
        return false;
    }
    return true;
}

void Database::closeHandle() {
    std::unique_lock<std::shared_mutex> guard(handleMutex_);
    sqlite3* db = handle_.exchange(nullptr);
    if (db)
        sqlite3_close_v2(db);
}

bool Database::open() {
    const char* fileName = fileName_.load();
    if (!fileName)
        return false;
    const bool wasOpen = handle_.load() != nullptr;
    const bool ok = openPath(pathOf(fileName));
    if (!wasOpen)
        scheduleFlush();
    setClosedByClose(false);
    return ok;
}

bool Database::isClosedByClose() {
    std::lock_guard<std::mutex> guard(reopenMutex_);
    return closedByClose_;
}

void Database::setClosedByClose(bool closed) {
    {
        std::lock_guard<std::mutex> guard(reopenMutex_);
        closedByClose_ = closed;
    }
    if (!closed)
        reopened_.notify_all();
}

bool Database::openOrWaitForReopen() {
    {
        // Under the reopen lock, so a close() cannot mark the file closed between the look and
        // the open, and a worker never opens a file that the application has closed.
        std::lock_guard<std::mutex> guard(reopenMutex_);
        if (!closedByClose_) {
            const char* fileName = fileName_.load();
            if (!fileName)
                return false;
            if (handle_.load() == nullptr) {
                openPath(pathOf(fileName));
                scheduleFlush();
            }
            return true;
        }
    }
    return waitForReopen();
}

bool Database::waitForReopen() {
    std::unique_lock<std::mutex> guard(reopenMutex_);
    const unsigned long generation = reopenGeneration_;
    ++waitingForReopen_;
    reopened_.wait(guard, [&] { return !closedByClose_ || reopenGeneration_ != generation; });
    --waitingForReopen_;
    return reopenGeneration_ == generation;
}

int Database::getStatementsWaitingForReopen() {
    std::lock_guard<std::mutex> guard(reopenMutex_);
    return waitingForReopen_;
}

void Database::scheduleFlush() {
    auto arm = [this] {
        if (!isOpen())
            return;
        scheduler()->schedule([this](float elapsed) { flushDelayedQueries(elapsed); }, this, FLUSH_INTERVAL,
                              false, FLUSH_TIMER_KEY);
    };
    // The scheduler belongs to the GUI thread; a worker's first statement may be what opens.
    if (std::this_thread::get_id() == guiThread_)
        arm();
    else
        scheduler()->runOnGuiThread(arm);
}

void Database::close() {
    std::vector<std::string> delayed;
    {
        std::lock_guard<std::mutex> guard(delayedMutex_);
        delayed.swap(delayedQueries_);
    }
    if (!delayed.empty()) {
        try {
            query(delayed, false);
        } catch (const std::string&) {
            // Already logged; closing goes on.
        }
    }
    // Already closed: nothing uses the connection, and a worker waiting for the reopen must not
    // be waited for here.
    if (handle_.load() == nullptr && isClosedByClose()) {
        scheduler()->unscheduleAllForTarget(this);
        return;
    }
    waitUntilUnused();
    setClosedByClose(true);
    closeHandle();
    // Last, because writing the delayed statements may have opened the file and armed the timer.
    scheduler()->unscheduleAllForTarget(this);
}

void Database::waitUntilUnused() {
    std::unique_lock<std::mutex> wait(dbUnusedMutex());
    dbUnusedCond().wait(wait, [this] {
        std::lock_guard<std::mutex> guard(lockAttemptsMutex());
        return userCount_ == 0;
    });
}

void Database::runStatement(const char* sql, int length, bool wantRows, DbResult* rows,
                            std::vector<NullableRow>* nullableRows,
                            const std::vector<std::string>* parameters) {
    auto statementText = [&] { return length < 0 ? std::string(sql) : std::string(sql, length); };

    // The connection is looked at under the shared lock, so a close cannot come between the
    // check and the statement. A closed file is opened on demand, except that a worker waits
    // while the application has it closed in the background.
    // The GUI thread may close the file again between a worker's wake-up and its statement, so
    // the worker tries until it holds the shared lock over an open connection.
    std::shared_lock<std::shared_mutex> guard(handleMutex_);
    const bool onGuiThread = std::this_thread::get_id() == guiThread_;
    while (handle_.load() == nullptr) {
        guard.unlock();
        // The GUI thread opens it itself: its own close cannot come in between.
        bool retry = false;
        if (onGuiThread)
            open();
        else
            retry = openOrWaitForReopen();
        guard.lock();
        if (!retry)
            break;
    }
    sqlite3* db = handle_.load();
    if (!db)
        fail(statementText(), SQLITE_CANTOPEN, "database is not open");

    // Holding the connection's mutex over the whole statement keeps another thread's statement
    // from replacing the error message before it is read.
    sqlite3_mutex* connectionMutex = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(connectionMutex);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, length, &stmt, nullptr);
    if (rc == SQLITE_OK && stmt && parameters) {
        for (size_t i = 0; i < parameters->size() && rc == SQLITE_OK; ++i) {
            const std::string& value = (*parameters)[i];
            rc = sqlite3_bind_text(stmt, static_cast<int>(i + 1), value.data(), static_cast<int>(value.size()),
                                   SQLITE_TRANSIENT);
        }
    }
    if (rc == SQLITE_OK && stmt) {
        rc = sqlite3_step(stmt);
        while (wantRows && rc == SQLITE_ROW) {
            const int columns = sqlite3_column_count(stmt);
            if (rows)
                rows->emplace_back();
            if (nullableRows)
                nullableRows->emplace_back();
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                const int bytes = sqlite3_column_bytes(stmt, c);
                if (rows)
                    rows->back().push_back(text ? std::string(reinterpret_cast<const char*>(text), bytes)
                                                : std::string());
                if (nullableRows) {
                    if (text)
                        nullableRows->back().emplace_back(
                            std::string(reinterpret_cast<const char*>(text), bytes));
                    else
                        nullableRows->back().emplace_back(std::nullopt);
                }
            }
            rc = sqlite3_step(stmt);
        }
    }
    const bool failed = !(rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE);
    const int code = failed ? sqlite3_errcode(db) : SQLITE_OK;
    const std::string message = failed ? sqlite3_errmsg(db) : "";
    sqlite3_finalize(stmt);
    sqlite3_mutex_leave(connectionMutex);
    if (failed) {
        guard.unlock();
        fail(statementText(), code, message);
    }
}

std::unique_ptr<DbResult> Database::query(const char* sql, bool wantRows) {
    std::unique_ptr<DbResult> rows = wantRows ? std::make_unique<DbResult>() : nullptr;
    runStatement(sql, -1, wantRows, rows.get(), nullptr);
    return rows;
}

std::unique_ptr<DbResult> Database::query(const std::string& sql, bool wantRows) {
    std::unique_ptr<DbResult> rows = wantRows ? std::make_unique<DbResult>() : nullptr;
    runStatement(sql.c_str(), static_cast<int>(sql.size()), wantRows, rows.get(), nullptr);
    return rows;
}

std::unique_ptr<DbResult> Database::query(const std::string& sql, const std::vector<std::string>& parameters,
                                          bool wantRows) {
    std::unique_ptr<DbResult> rows = wantRows ? std::make_unique<DbResult>() : nullptr;
    runStatement(sql.c_str(), static_cast<int>(sql.size()), wantRows, rows.get(), nullptr, &parameters);
    return rows;
}

std::vector<Database::NullableRow> Database::queryNullable(const std::string& sql) {
    std::vector<NullableRow> rows;
    runStatement(sql.c_str(), static_cast<int>(sql.size()), true, nullptr, &rows);
    return rows;
}

void Database::runStatements(const std::vector<std::string>& statements, bool transaction,
                             std::string* firstFailure) {
    // Every statement is tried and the transaction is always ended, so one bad statement neither
    // drops the others nor leaves the shared connection inside an open transaction.
    bool failed = false;
    auto note = [&](const std::string& message) {
        if (!failed && firstFailure)
            *firstFailure = message;
        failed = true;
    };
    if (transaction) {
        try {
            query(BEGIN_TRANSACTION, false);
        } catch (const std::string& message) {
            note(message);
            return;
        }
    }
    for (const std::string& sql : statements) {
        try {
            query(sql, false);
        } catch (const std::string& message) {
            note(message);
        }
    }
    if (transaction) {
        try {
            query(END_TRANSACTION, false);
        } catch (const std::string& message) {
            note(message);
            try {
                query(ROLLBACK_TRANSACTION, false);
            } catch (const std::string&) {
            }
        }
    }
}

void Database::query(const std::vector<std::string>& statements, bool transaction) {
    std::string failure;
    {
        lock();
        UnlockOnExit unlockOnExit{this};
        runStatements(statements, transaction, &failure);
    }
    if (!failure.empty())
        throw failure;
}

void Database::lock() {
    {
        std::lock_guard<std::mutex> guard(lockAttemptsMutex());
        ++userCount_;
    }
    QueryTurns& turns = queryTurns();
    std::unique_lock<std::mutex> guard(turns.mutex);
    const unsigned long long turn = turns.next++;
    if (std::this_thread::get_id() != guiThread_) {
        turns.served.wait(guard, [&] { return turns.serving == turn; });
        return;
    }
    // A batch before this turn may wait for the reopen, which only this thread can make: the GUI
    // thread opens the file then, as its own statements would, rather than wait for ever.
    while (turns.serving != turn) {
        guard.unlock();
        if (handle_.load() == nullptr && getStatementsWaitingForReopen() > 0)
            open();
        guard.lock();
        turns.served.wait_for(guard, REOPEN_LOOK_INTERVAL, [&] { return turns.serving == turn; });
    }
}

void Database::unlock() {
    int users;
    {
        std::lock_guard<std::mutex> guard(lockAttemptsMutex());
        users = --userCount_;
    }
    QueryTurns& turns = queryTurns();
    {
        std::lock_guard<std::mutex> guard(turns.mutex);
        ++turns.serving;
    }
    turns.served.notify_all();
    if (users == 0) {
        std::lock_guard<std::mutex> guard(dbUnusedMutex());
        dbUnusedCond().notify_all();
    }
}

void Database::delayedQuery(const std::string& sql) {
    std::lock_guard<std::mutex> guard(delayedMutex_);
    delayedQueries_.push_back(sql);
}

void Database::flushDelayedQueries(float /*elapsed*/) {
    std::vector<std::string> statements;
    {
        std::lock_guard<std::mutex> guard(delayedMutex_);
        if (delayedQueries_.empty())
            return;
        statements.swap(delayedQueries_);
    }
    backgroundQuery(statements, false, "");
}

void Database::backgroundQuery(const std::vector<std::string>& statements, bool transaction,
                               const std::string& eventName) {
    {
        std::lock_guard<std::mutex> guard(lockAttemptsMutex());
        ++userCount_;
    }
    // Ended once the batch's event is queued for the GUI thread (see OutsideWork).
    engine::OutsideWork::begin();
    QueryTurns& turns = queryTurns();
    bool startWorker = false;
    {
        // The turn is drawn here, on the asking thread, which keeps batches in the order asked.
        std::lock_guard<std::mutex> guard(turns.mutex);
        turns.batches.push_back(QueuedBatch{this, statements, transaction, eventName, turns.next++});
        startWorker = !turns.workerRunning;
        turns.workerRunning = true;
    }
    if (!startWorker)
        return;
    try {
        std::thread(&Database::runQueuedBatches).detach();
    } catch (const std::system_error& error) {
        // No thread to be had: the queue is run here rather than left to wait for ever.
        engine::log("No batch worker (%s): the batches run on the asking thread", error.what());
        runQueuedBatches();
    }
}

void Database::runQueuedBatches() {
    QueryTurns& turns = queryTurns();
    for (;;) {
        QueuedBatch batch;
        {
            std::unique_lock<std::mutex> guard(turns.mutex);
            if (turns.batches.empty()) {
                turns.workerRunning = false;
                return;
            }
            batch = std::move(turns.batches.front());
            turns.batches.pop_front();
            // A lock() holder that asked before this batch goes first.
            turns.served.wait(guard, [&] { return turns.serving == batch.turn; });
        }
        {
            UnlockOnExit unlockOnExit{batch.database};
            try {
                batch.database->runStatements(batch.statements, batch.transaction, nullptr);
            } catch (...) {
                engine::log("Background query failed");
            }
        }
        if (!batch.eventName.empty())
            NotificationQueue::pushEvent(batch.eventName.c_str(), nullptr, false);
        engine::OutsideWork::end();
    }
}

void Database::backgroundQuery(const std::string& sql, bool transaction, const std::string& eventName) {
    backgroundQuery(std::vector<std::string>{sql}, transaction, eventName);
}

std::string Database::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\0') {
            // A literal cannot hold a NUL byte (SQLite would end the statement there), so the
            // literal is closed, joined with the byte and opened again: the text is stored whole.
            out += NUL_IN_LITERAL;
            continue;
        }
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

std::string Database::toString(const DbRow& row, size_t i) {
    return i < row.size() ? row[i] : std::string();
}

int Database::toInt(const DbRow& row, size_t i) {
    if (i >= row.size())
        return 0;
    // atoi's reading, without its undefined result for numbers out of range.
    const long value = std::strtol(row[i].c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float Database::toFloat(const DbRow& row, size_t i) {
    if (i >= row.size())
        return 0.0f;
    const double value = std::strtod(row[i].c_str(), nullptr);
    // Out of float's range the narrowing itself is undefined; infinity is what it means.
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool Database::toBool(const DbRow& row, size_t i) {
    return toInt(row, i) != 0;
}

std::string Database::getInsertQuery(const std::string& table, const Json::Value& values, bool replace) {
    if (!values.isObject())
        throw std::string("Insert into " + table + " needs an object of values");
    std::string names;
    std::string list;
    for (const std::string& name : values.getMemberNames()) {
        // Member names become column names as they stand, so only plain names may pass.
        if (!isIdentifier(name))
            throw std::string("Insert into " + table + ": bad column name");
        if (!names.empty()) {
            names += ", ";
            list += ", ";
        }
        names += name;
        list += sqlValue(table, name, values[name]);
    }
    std::string sql = "INSERT ";
    if (replace)
        sql += "OR REPLACE ";
    sql += "INTO " + table + " (" + names + ") VALUES (" + list + ");";
    return sql;
}

void Database::insert(const std::string& table, const Json::Value& values, bool replace) {
    query(getInsertQuery(table, values, replace), false);
}

std::string Database::getDeleteQuery(const std::string& table, int id, const std::string& column) {
    return "DELETE FROM " + table + " WHERE " + column + " = " + std::to_string(id) + ";";
}

void Database::deleteRecord(const std::string& table, int id, const std::string& column) {
    query(getDeleteQuery(table, id, column), false);
}

void Database::resetForTests() {
    Database* db = getInstance();
    {
        std::lock_guard<std::mutex> guard(db->delayedMutex_);
        db->delayedQueries_.clear();
    }
    db->close();
    db->fileName_ = nullptr;
    db->guiThread_ = std::this_thread::get_id();
    // Workers still waiting for a reopen give up.
    {
        std::lock_guard<std::mutex> guard(db->reopenMutex_);
        db->closedByClose_ = false;
        ++db->reopenGeneration_;
    }
    db->reopened_.notify_all();
}

namespace {
const StaticReset processReset(ResetLayer::STORAGE, &Database::resetForTests);
}  // namespace

}  // namespace pool
