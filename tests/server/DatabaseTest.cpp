// The server's one database: transactions that nest, reads beside a write that never wait for
// it, and connections that only read.
#include "server/Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <stdexcept>
#include <thread>

#include "server/SqliteStatement.h"
#include "support/TempDir.h"

namespace server {
namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { database.execute("CREATE TABLE rows (value INTEGER NOT NULL);"); }

    void insert(int value) {
        Database::Lease db = database.writer();
        Statement(db, "INSERT INTO rows (value) VALUES (?)").bind(1, value).run();
    }
    long long count() {
        Database::Lease db = database.reader();
        Statement query(db, "SELECT COUNT(*) FROM rows");
        query.step();
        return query.integer(0);
    }

    TempDir dir;
    Database database{dir.path() + "server.db"};
};

// A transaction keeps all its writes or none; a nested one that throws undoes only its own, so
// its caller may catch and go on.
TEST_F(DatabaseTest, TransactionsKeepAllOrNothingAndNestedOnesUndoOnlyTheirOwn) {
    database.transaction([&] {
        insert(1);
        EXPECT_EQ(count(), 1) << "a transaction reads its own writes";
        EXPECT_THROW(database.transaction([&] {
            insert(2);
            throw std::runtime_error("refused");
        }),
                     std::runtime_error);
        EXPECT_EQ(count(), 1);
        database.transaction([&] { insert(3); });
    });
    EXPECT_EQ(count(), 2);

    EXPECT_THROW(database.transaction([&] {
        insert(4);
        database.transaction([&] { insert(5); });
        throw std::runtime_error("stopped");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(), 2) << "the outer failure undoes the nested writes too";
}

// While one thread holds a transaction open, another reads the last committed state at once, and
// a write from it waits for the commit.
TEST_F(DatabaseTest, ReadsBesideAnOpenTransactionSeeTheCommittedStateWithoutWaiting) {
    insert(1);
    std::promise<void> written, checked;
    std::thread writer([&] {
        database.transaction([&] {
            insert(2);
            written.set_value();
            checked.get_future().wait();
        });
    });
    written.get_future().wait();
    EXPECT_EQ(count(), 1) << "the open transaction's write is not seen, and the read did not wait for it";
    std::thread other([&] { insert(3); });
    checked.set_value();
    writer.join();
    other.join();
    EXPECT_EQ(count(), 3);
}

// The write-ahead log is copied back into the file by the database's own thread, not by the commit
// that made it long (which held every other write up meanwhile), and is then started over: it stays
// about one threshold long however much is written.
TEST_F(DatabaseTest, TheLogIsCopiedBackBesideTheWritesAndStaysShort) {
    database.execute("CREATE TABLE pages (data BLOB NOT NULL);");
    const std::string page(3900, 'x');  // about one page of the file each
    constexpr int ROUNDS = 4;
    long long inserted = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        const long long before = database.checkpointCount();
        for (int written = 0; written < Database::CHECKPOINT_PAGES + 100; written += 50) {
            database.transaction([&] {
                Database::Lease db = database.writer();
                for (int i = 0; i < 50; ++i) Statement(db, "INSERT INTO pages (data) VALUES (?)").bind(1, page).run();
            });
            inserted += 50;
        }
        // Waits for the thread, however slow the machine: a minute is no figure of speed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (database.checkpointCount() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GT(database.checkpointCount(), before) << "round " << round << " was never copied back";
    }
    Database::Lease db = database.reader();
    Statement size(db, "PRAGMA page_size");
    size.step();
    const auto pageSize = static_cast<std::uintmax_t>(size.integer(0));
    const std::uintmax_t log = std::filesystem::file_size(dir.path() + "server.db-wal");
    EXPECT_LT(log, 2 * (Database::CHECKPOINT_PAGES + 200) * pageSize) << "the log grew with every round";
    Statement rows(db, "SELECT COUNT(*) FROM pages");
    rows.step();
    EXPECT_EQ(rows.integer(0), inserted);
}

TEST_F(DatabaseTest, AReadingConnectionRefusesToWrite) {
    Database::Lease db = database.reader();
    EXPECT_THROW(Statement(db, "INSERT INTO rows (value) VALUES (1)").run(), StoreError);
}

}  // namespace
}  // namespace server
