#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// The prepared statements of one connection, kept by their SQL for the next use: preparing parses
// the SQL and plans it again each time, a good part of a short call's work. Used only by whoever
// holds the connection.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A kept statement of this SQL, now the caller's; nullptr when none is free.
    sqlite3_stmt* take(const std::string& sql);
    // Back from use: reset, its values unbound, and kept (finalised past the bound).
    void give(std::string sql, sqlite3_stmt* statement);
    // Finalises every kept statement, before its connection closes.
    void clear();

    // More than the server has distinct statements; SQL built with varying text stays bounded.
    static constexpr size_t MOST_KEPT = 512;

private:
    std::unordered_multimap<std::string, sqlite3_stmt*> idle_;
};

// The server's one SQLite file, shared by every store: one connection that writes, behind a lock,
// so that a change touching several stores is one transaction, and connections that only read
// (WAL), one thread at a time each, so that a read never waits for a write. The write-ahead log is
// copied into the file by a thread of its own, not by the commit that fills it, so no change waits
// behind the disk. Owned by the server; any thread.
class Database {
    // One SQLite connection with its kept statements.
    struct Connection {
        sqlite3* db = nullptr;
        StatementCache statements;
    };

public:
    // Opens (creating when missing, readable by its owner only) the file; throws StoreError.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A connection held for the calling scope.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        operator sqlite3*() const { return connection_->db; }
        // The connection's kept statements, for the lease holder.
        StatementCache& statements() const { return connection_->statements; }

    private:
        friend class Database;
        Lease(Database* database, Connection* connection, bool writing)
            : database_(database), connection_(connection), writing_(writing) {}
        Database* database_;
        Connection* connection_;
        bool writing_;
    };

    // The writing connection under the write lock, which one thread may take again. A statement
    // run on it outside transaction() commits on its own; inside, it joins the transaction.
    Lease writer();
    // A connection that reads the last committed state; the writing one on a thread that holds
    // the write lock, so that a transaction reads its own writes.
    Lease reader();

    // Runs `work` as one transaction of the writing connection: the stores' writes and reads on
    // this thread inside it join it. Rolls back and rethrows when `work` throws; a nested call
    // undoes only its own writes when it throws, so a caller may catch and go on.
    void transaction(const std::function<void()>& work);

    // Runs statements that return no rows (schemas) on the writing connection; throws StoreError.
    void execute(const char* sql);
    // Whether the table has the column, for a schema that grew a column since older files.
    bool hasColumn(const std::string& table, const std::string& column);

    // Pages in the write-ahead log past which the checkpoint thread copies it into the file, and
    // past which a commit does so itself (when writes come faster than that thread can keep up).
    static constexpr int CHECKPOINT_PAGES = 1000;
    static constexpr int COMMIT_CHECKPOINT_PAGES = 4000;

private:
    void release(const Lease& lease);
    static int logWritten(void* database, sqlite3* connection, const char* name, int pages);
    void checkpoints();

    std::string path_;
    std::recursive_mutex writeMutex_;
    // The thread holding the write lock, and how often it took it; changed under the lock only.
    std::atomic<std::thread::id> writerThread_{};
    int writerHolds_ = 0;
    int depth_ = 0;
    std::unique_ptr<Connection> writer_;

    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::vector<Connection*> idleReaders_;

    std::mutex checkpointMutex_;
    // Held through each checkpoint, so that a commit's own waits for the thread's to end.
    std::mutex checkpointing_;
    std::condition_variable checkpointWanted_;
    bool checkpointDue_ = false;
    bool stopping_ = false;
    // Last: it uses everything above.
    std::thread checkpointer_;
};

}  // namespace server
