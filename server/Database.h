#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace server {

// The server's one SQLite file, shared by every store: one connection that writes, behind a lock,
// so that a change touching several stores is one transaction, and connections that only read
// (WAL), one thread at a time each, so that a read never waits for a write. The write-ahead log is
// copied into the file by a thread of its own, not by the commit that fills it, so no change waits
// behind the disk. Owned by the server; any thread.
class Database {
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
        operator sqlite3*() const { return connection_; }

    private:
        friend class Database;
        Lease(Database* database, sqlite3* connection, bool writing)
            : database_(database), connection_(connection), writing_(writing) {}
        Database* database_;
        sqlite3* connection_;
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
    sqlite3* writer_ = nullptr;

    std::mutex readersMutex_;
    std::vector<sqlite3*> idleReaders_;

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
