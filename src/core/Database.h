#pragma once

#include <json/value.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"

struct sqlite3;

namespace pool {

struct Migrations;

using DbRow = std::vector<std::string>;
using DbResult = std::vector<DbRow>;

// One SQLite file of the writable directory: replaced by the package's seed copy when the build's
// database version changes (carrying user rows over by migrations), single statements on the
// calling thread, delayed statements flushed every 5 s, ordered background batches on a worker
// (asking for one never waits for the batches before it).
// The main database lives for the process; localisation owns a second instance.
class Database : public engine::Ref {
public:
    static Database* getInstance();  // the main database
    Database();
    ~Database() override;

    // Throws the failure text (std::string) of a failed statement.
    void init(const char* fileName, int version, bool withMigrations);
    bool open();
    void close();
    // Throws the old file away and writes the package's seed copy in its place at this version,
    // carrying nothing over: for a file that holds no player data (the display database) when
    // init failed on it. Throws the failure text when even the copy cannot be made or read.
    void replaceWithSeedCopy(const char* fileName, int version);

    // wantRows false: null result, statement stepped once. Throws std::string on failure.
    std::unique_ptr<DbResult> query(const char* sql, bool wantRows);
    std::unique_ptr<DbResult> query(const std::string& sql, bool wantRows);
    // The statement's "?" parameters bound, in order, as texts (column affinity converts them).
    std::unique_ptr<DbResult> query(const std::string& sql, const std::vector<std::string>& parameters,
                                    bool wantRows);
    void query(const std::vector<std::string>& statements, bool transaction);
    void lock();
    void unlock();
    // Any thread.
    void delayedQuery(const std::string& sql);
    void flushDelayedQueries(float elapsed);
    void backgroundQuery(const std::vector<std::string>& statements, bool transaction,
                         const std::string& eventName);
    void backgroundQuery(const std::string& sql, bool transaction, const std::string& eventName);

    // For use inside single quotes: every single quote doubled, and each NUL byte joined to the
    // literal as char(0), so any text is stored whole.
    static std::string escape(const std::string& text);
    static std::string toString(const DbRow& row, size_t i);
    static int toInt(const DbRow& row, size_t i);
    static float toFloat(const DbRow& row, size_t i);
    static bool toBool(const DbRow& row, size_t i);

    static std::string getInsertQuery(const std::string& table, const Json::Value& values, bool replace);
    void insert(const std::string& table, const Json::Value& values, bool replace);
    static std::string getDeleteQuery(const std::string& table, int id, const std::string& column);
    void deleteRecord(const std::string& table, int id, const std::string& column);

    bool isOpen() const { return handle_ != nullptr; }
    // Workers whose statement waits for the file to be opened again: for tests.
    int getStatementsWaitingForReopen();
    // Closes and forgets the main instance's state: for tests.
    static void resetForTests();

private:
    void initFile(const char* fileName, int version, bool withMigrations);
    // The batch worker: runs the queued background batches of every instance in their turns.
    static void runQueuedBatches();
    // Migrations read the old file with NULL told apart from the empty text.
    friend class TableMigration;
    using NullableRow = std::vector<std::optional<std::string>>;
    std::vector<NullableRow> queryNullable(const std::string& sql);

    // Runs one statement under the connection's own mutex, so the error read afterwards is
    // this statement's. Either result pointer may be null.
    void runStatement(const char* sql, int length, bool wantRows, DbResult* rows,
                      std::vector<NullableRow>* nullableRows,
                      const std::vector<std::string>* parameters = nullptr);
    bool openPath(const std::string& path);
    void closeHandle();
    void scheduleFlush();
    void waitUntilUnused();
    void checkReadable();
    // Creates, empty, every table of the package's seed copy that the open file lacks.
    void addMissingSeedTables();
    void replaceWithSeed(const std::string& path, const Migrations* migrations);
    void runStatements(const std::vector<std::string>& statements, bool transaction,
                       std::string* firstFailure);
    std::string pathOf(const char* fileName) const;

    // Read by a worker's statement that opens the file.
    std::atomic<const char*> fileName_{nullptr};
    std::atomic<sqlite3*> handle_{nullptr};
    // Taken shared by each statement and exclusively to open or close the connection, so a
    // worker's statement never meets a connection being closed under it.
    std::shared_mutex handleMutex_;
    // Guarded by the process-wide lockAttemptsMutex (see the .cpp).
    int userCount_ = 0;
    std::mutex delayedMutex_;
    std::vector<std::string> delayedQueries_;
    std::thread::id guiThread_;
    // Set by close() until the next open(): a worker's statement meanwhile waits for the reopen
    // (the application is in the background) rather than failing or opening the file itself.
    // A test reset bumps the generation, which ends such waits with a failure.
    std::mutex reopenMutex_;
    std::condition_variable reopened_;
    bool closedByClose_ = false;
    unsigned long reopenGeneration_ = 0;
    int waitingForReopen_ = 0;
    bool isClosedByClose();
    void setClosedByClose(bool closed);
    // A worker's way to a connection: opens a file that close() has not closed, else waits for
    // the reopen. False when the statement must fail (no file, or a test's reset ended the wait);
    // true when the caller looks again, since the GUI thread may close the file once more.
    bool openOrWaitForReopen();
    // True once the file was reopened; false when the wait was ended by a reset.
    bool waitForReopen();
};

}  // namespace pool
