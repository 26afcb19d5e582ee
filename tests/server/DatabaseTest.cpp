// The server's one database: transactions that nest, reads beside a write that never wait for
// it, connections that only read, and the write-ahead log copied into the file off the commits.
#include "server/Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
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

// Each commit rewrites one row of about a page with a text of its own (a row rewritten as it was
// writes nothing), so the log grows by a page a change while the file itself stays small.
class DatabaseLogTest : public DatabaseTest {
protected:
    void SetUp() override {
        database.execute("CREATE TABLE pages (id INTEGER PRIMARY KEY, body BLOB NOT NULL);");
        database.execute("INSERT INTO pages (id, body) VALUES (1, '');");
    }
    void rewrite(const std::string& body) {
        Database::Lease db = database.writer();
        Statement(db, "UPDATE pages SET body = ? WHERE id = 1").bind(1, body).run();
    }
    std::string fileText(const std::string& name) {
        std::ifstream file(dir.path() + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static std::string body(int change, const std::string& mark = "") {
        const std::string head = mark + std::to_string(change);
        return head + std::string(3000 - head.size(), 'y');
    }
};

// Past its threshold the log reaches the file with no further change to carry it there.
TEST_F(DatabaseLogTest, TheLogIsCopiedIntoTheFileWithoutAnotherCommit) {
    const std::string mark = "a-change-in-the-log";
    for (int i = 0; i <= Database::CHECKPOINT_PAGES; ++i) rewrite(body(i, mark));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (fileText("server.db").find(mark) == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the log was never copied into the file";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Changes that never pause still keep the log to its bound: the commit that reaches it copies the
// log itself, and the next change starts the log from its beginning again.
TEST_F(DatabaseLogTest, ChangesWithoutPauseKeepTheLogBounded) {
    for (int i = 0; i < 3 * Database::COMMIT_CHECKPOINT_PAGES; ++i) rewrite(body(i));
    const auto logBytes = std::filesystem::file_size(dir.path() + "server.db-wal");
    // A page of the log is the page and a 24-byte frame header; a few pages of slack for the
    // commit that crossed the bound.
    EXPECT_LE(logBytes, (Database::COMMIT_CHECKPOINT_PAGES + 8) * (4096 + 24) + 32);
}

// A connection keeps its statements for the next use: one given back holds no read of an older
// state and none of its values, and the same statement may run twice at once.
TEST_F(DatabaseTest, AKeptStatementComesBackAsIfPreparedAgain) {
    insert(1);
    insert(2);
    const std::string everyRow = "SELECT value FROM rows ORDER BY value";
    {
        Database::Lease db = database.reader();
        Statement query(db, everyRow);
        ASSERT_TRUE(query.step());  // left in the middle of its rows
    }
    insert(3);
    EXPECT_EQ(count(), 3) << "the kept statement's read ended with its use";

    {
        Database::Lease db = database.writer();
        Statement(db, "INSERT INTO rows (value) VALUES (?)").bind(1, 4).run();
        EXPECT_THROW(Statement(db, "INSERT INTO rows (value) VALUES (?)").run(), StoreError)
            << "the value bound for the first use is gone: NULL breaks the column's rule";
    }

    Database::Lease db = database.reader();
    Statement outer(db, everyRow);
    ASSERT_TRUE(outer.step());
    {
        Statement inner(db, everyRow);
        int rows = 0;
        while (inner.step()) ++rows;
        EXPECT_EQ(rows, 4);
    }
    EXPECT_EQ(outer.integer(0), 1) << "the outer run kept its place";
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.integer(0), 2);
}

TEST_F(DatabaseTest, AReadingConnectionRefusesToWrite) {
    Database::Lease db = database.reader();
    EXPECT_THROW(Statement(db, "INSERT INTO rows (value) VALUES (1)").run(), StoreError);
}

}  // namespace
}  // namespace server
