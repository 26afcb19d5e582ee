#include "server/Database.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include "server/SqliteStatement.h"

namespace server {

namespace {

// A reader waits this long for a checkpoint or a recovery of another process; the writer for
// another process's write lock.
constexpr int BUSY_TIMEOUT_MS = 5000;

sqlite3* openConnection(const std::string& path, const char* setup) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("cannot open the database: " + message);
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    try {
        server::execute(db, setup);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

}  // namespace

Database::Database(const std::string& path) : path_(path) {
    // The file holds password hashes and session digests: readable by the server's owner only.
    // Creating it empty first fixes its mode; SQLite keeps the mode of an existing file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    // Write-ahead logging: readers never wait for the writer, and a change commits without
    // waiting for the disk each time. A crash can lose the last changes but never corrupts the file.
    writer_ = openConnection(path, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
    // A checkpoint waits for the disk (it syncs the log and the file). SQLite runs one by itself
    // in the commit that makes the log long, under the write lock, so every shot that came to
    // store its move meanwhile waited for the disk too. This hook replaces that one and hands the
    // checkpoint to a thread of its own.
    sqlite3_wal_hook(writer_, &Database::walCommitted, this);
    checkpointer_ = std::thread([this] { checkpointLoop(); });
}

Database::~Database() {
    {
        std::lock_guard<std::mutex> lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    checkpointer_.join();
    for (sqlite3* reader : idleReaders_) sqlite3_close(reader);
    // Closing the last connection copies what is left of the log into the file.
    sqlite3_close(writer_);
}

int Database::walCommitted(void* database, sqlite3*, const char*, int pages) {
    auto* self = static_cast<Database*>(database);
    // A log shorter than what was copied was started over; only what is new since counts.
    int copied = self->copiedPages_.load();
    if (pages < copied) {
        self->copiedPages_.store(0);
        copied = 0;
    }
    if (pages - copied < CHECKPOINT_PAGES) return SQLITE_OK;
    {
        std::lock_guard<std::mutex> lock(self->checkpointMutex_);
        self->checkpointDue_ = true;
    }
    self->checkpointWake_.notify_one();
    return SQLITE_OK;
}

void Database::checkpointLoop() {
    sqlite3* connection = nullptr;
    std::unique_lock<std::mutex> lock(checkpointMutex_);
    for (;;) {
        checkpointWake_.wait(lock, [this] { return stopping_ || checkpointDue_; });
        if (stopping_) break;
        checkpointDue_ = false;
        lock.unlock();
        try {
            if (!connection) connection = openConnection(path_, "");
            // Passive: copies what no reader still needs, beside the writes. What they added
            // meanwhile is copied under the write lock, a short wait for the few pages left, so
            // that the next write can start the log over (else it would grow for as long as
            // writes keep coming). A failure is tried at the next long log.
            int logPages = 0, copied = 0;
            int rc = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
            if (rc == SQLITE_OK) {
                Lease writing = writer();
                rc = sqlite3_wal_checkpoint_v2(writing, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
            }
            if (rc == SQLITE_OK) {
                copiedPages_.store(copied);
                checkpoints_.fetch_add(1);
            }
        } catch (const StoreError&) {
            // The file could not be opened now; the next long log tries again.
        }
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(connection);
}

Database::Lease::Lease(Lease&& other) noexcept
    : database_(other.database_), connection_(other.connection_), writing_(other.writing_) {
    other.database_ = nullptr;
}

Database::Lease::~Lease() {
    if (database_) database_->release(*this);
}

Database::Lease Database::writer() {
    writeMutex_.lock();
    if (writerHolds_++ == 0) writerThread_.store(std::this_thread::get_id());
    return Lease(this, writer_, true);
}

Database::Lease Database::reader() {
    if (writerThread_.load() == std::this_thread::get_id()) return writer();
    {
        std::lock_guard<std::mutex> lock(readersMutex_);
        if (!idleReaders_.empty()) {
            sqlite3* reader = idleReaders_.back();
            idleReaders_.pop_back();
            return Lease(this, reader, false);
        }
    }
    // A reader that tried to write would bypass the write lock: it refuses to.
    return Lease(this, openConnection(path_, "PRAGMA query_only = ON;"), false);
}

void Database::release(const Lease& lease) {
    if (lease.writing_) {
        if (--writerHolds_ == 0) writerThread_.store(std::thread::id());
        writeMutex_.unlock();
        return;
    }
    std::lock_guard<std::mutex> lock(readersMutex_);
    idleReaders_.push_back(lease.connection_);
}

void Database::transaction(const std::function<void()>& work) {
    Lease connection = writer();
    if (depth_ > 0) {
        server::execute(connection, "SAVEPOINT nested;");
        ++depth_;
        try {
            work();
        } catch (...) {
            --depth_;
            sqlite3_exec(connection, "ROLLBACK TO nested; RELEASE nested;", nullptr, nullptr, nullptr);
            throw;
        }
        --depth_;
        server::execute(connection, "RELEASE nested;");
        return;
    }
    server::execute(connection, "BEGIN IMMEDIATE;");
    depth_ = 1;
    try {
        work();
        depth_ = 0;
        server::execute(connection, "COMMIT;");
    } catch (...) {
        depth_ = 0;
        sqlite3_exec(connection, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
}

void Database::execute(const char* sql) {
    Lease connection = writer();
    server::execute(connection, sql);
}

}  // namespace server
