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

StatementCache::~StatementCache() {
    clear();
}

sqlite3_stmt* StatementCache::take(const std::string& sql) {
    auto found = idle_.find(sql);
    if (found == idle_.end()) return nullptr;
    sqlite3_stmt* statement = found->second;
    idle_.erase(found);
    return statement;
}

void StatementCache::give(std::string sql, sqlite3_stmt* statement) {
    if (statement == nullptr) return;
    // A reset ends the statement's read of the file, as finalising it would.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (idle_.size() >= MOST_KEPT) {
        sqlite3_finalize(statement);
        return;
    }
    idle_.emplace(std::move(sql), statement);
}

void StatementCache::clear() {
    for (auto& [sql, statement] : idle_) sqlite3_finalize(statement);
    idle_.clear();
}

Database::Database(const std::string& path) : path_(path) {
    // SQLite's memory statistics take one process-wide lock on every allocation. The server has no
    // use for them, and with many threads on the database that lock is where they queue: one that
    // holds it while off the processor (a password hash's thread yields to everything) stalls
    // every other. Possible only before SQLite's first use in the process; later it stays as it is.
    static const int withoutMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)withoutMemoryStatistics;
    // The file holds password hashes and session digests: readable by the server's owner only.
    // Creating it empty first fixes its mode; SQLite keeps the mode of an existing file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    // Write-ahead logging: readers never wait for the writer, and a change commits without
    // waiting for the disk each time. A crash can lose the last changes but never corrupts the file.
    writer_ = std::make_unique<Connection>();
    writer_->db =
        openConnection(path, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
    // In place of SQLite's own checkpoint at the end of the commit that fills the log, which
    // writes and syncs the file while the write lock is held.
    sqlite3_wal_hook(writer_->db, &Database::logWritten, this);
    checkpointer_ = std::thread([this] { checkpoints(); });
}

Database::~Database() {
    {
        std::lock_guard<std::mutex> lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWanted_.notify_all();
    checkpointer_.join();
    // A connection closes only once its statements are finalised.
    for (const std::unique_ptr<Connection>& reader : readers_) {
        reader->statements.clear();
        sqlite3_close(reader->db);
    }
    writer_->statements.clear();
    sqlite3_close(writer_->db);
}

int Database::logWritten(void* database, sqlite3* connection, const char* name, int pages) {
    auto* self = static_cast<Database*>(database);
    if (pages >= COMMIT_CHECKPOINT_PAGES) {
        // As SQLite's own checkpoint would: with the write lock held nothing is added meanwhile, so
        // all that no reader still needs is copied and the next change starts the log again.
        std::lock_guard<std::mutex> checkpointing(self->checkpointing_);
        sqlite3_wal_checkpoint_v2(connection, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= CHECKPOINT_PAGES) {
        {
            std::lock_guard<std::mutex> lock(self->checkpointMutex_);
            self->checkpointDue_ = true;
        }
        self->checkpointWanted_.notify_one();
    }
    return SQLITE_OK;
}

void Database::checkpoints() {
    sqlite3* connection = nullptr;
    std::unique_lock<std::mutex> lock(checkpointMutex_);
    for (;;) {
        checkpointWanted_.wait(lock, [this] { return stopping_ || checkpointDue_; });
        if (stopping_) break;
        checkpointDue_ = false;
        lock.unlock();
        try {
            // A connection checkpoints only once it has opened the file's log: the pragma does.
            if (connection == nullptr) connection = openConnection(path_, "PRAGMA journal_mode = WAL;");
            // Passive: it copies beside the writer and the readers and waits for neither; what it
            // cannot copy yet waits for the next commit's call.
            std::lock_guard<std::mutex> checkpointing(checkpointing_);
            sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } catch (const StoreError&) {
            // Tried again after the next commit; the log only grows meanwhile.
        }
        lock.lock();
    }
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
    return Lease(this, writer_.get(), true);
}

Database::Lease Database::reader() {
    if (writerThread_.load() == std::this_thread::get_id()) return writer();
    {
        std::lock_guard<std::mutex> lock(readersMutex_);
        if (!idleReaders_.empty()) {
            Connection* reader = idleReaders_.back();
            idleReaders_.pop_back();
            return Lease(this, reader, false);
        }
    }
    // A reader that tried to write would bypass the write lock: it refuses to.
    auto reader = std::make_unique<Connection>();
    reader->db = openConnection(path_, "PRAGMA query_only = ON;");
    Connection* leased = reader.get();
    std::lock_guard<std::mutex> lock(readersMutex_);
    readers_.push_back(std::move(reader));
    return Lease(this, leased, false);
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

bool Database::hasColumn(const std::string& table, const std::string& column) {
    Lease connection = writer();
    Statement columns(connection, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    columns.bind(1, table).bind(2, column);
    return columns.step();
}

}  // namespace server
