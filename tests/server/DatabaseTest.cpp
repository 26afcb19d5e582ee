// The server's one database: transactions that nest, reads beside a write that never wait for
// it, and connections that only read.
#include "server/Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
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

TEST_F(DatabaseTest, AReadingConnectionRefusesToWrite) {
    Database::Lease db = database.reader();
    EXPECT_THROW(Statement(db, "INSERT INTO rows (value) VALUES (1)").run(), StoreError);
}

}  // namespace
}  // namespace server
