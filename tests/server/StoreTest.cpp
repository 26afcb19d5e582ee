/*
 * Checks what the server keeps of its secrets and how it stores passwords. The main test sends a
 * password, a device registration and two session tokens through real requests, stops the server,
 * then searches the database file and the captured log for them. The other tests call the password
 * functions and the database constructor directly.
 */
#include "server/Store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "ServerFixture.h"
#include "server/Crypto.h"

namespace server {
namespace {

using StoreTest = ServerFixture;

// A file that cannot be opened gives an empty string, not an error, so callers must check for that
// before searching the result.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(StoreTest, SecretsAreNeitherStoredNorLoggedInTheClear) {
    const std::string password = "correct-horse-battery";
    const std::string regId = "registration-id-of-this-device";
    Reply created = signUp("Alice", "alice@example.org", password, password);
    ASSERT_EQ(created.status, 200);
    std::string token = created.json["auth_token"].asString();
    long long id = created.json["id"].asInt64();
    ASSERT_EQ(linkDevice(id, token, regId).status, 200);
    std::string deviceToken = signInWithDevice(regId).json["auth_token"].asString();
    ASSERT_EQ(signIn("alice", password).status, 200);
    ASSERT_EQ(poll(token).status, 200);  // the token travels in the query string here
    // The server is stopped before its file and log are read, so the search covers everything the
    // requests above left behind.
    stop();

    // The password column holds a salted slow hash that still verifies.
    sqlite3* db = nullptr;
    // Opened read-only, SQLite does not create a missing file, so a wrong path fails here.
    ASSERT_EQ(sqlite3_open_v2(settings.databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT password_hash FROM users WHERE username = 'Alice'", -1, &query, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied into a
    // string first.
    std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    sqlite3_finalize(query);
    sqlite3_close(db);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    EXPECT_TRUE(Crypto::verifyPassword(password, stored));

    // Nowhere in the file, nowhere in the log.
    std::string file = fileBytes(settings.databasePath);
    ASSERT_FALSE(file.empty());
    std::string log;
    for (const std::string& line : logCopy()) log += line + "\n";
    for (const std::string& secret : {password, regId, token, deviceToken}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(file.find(secret), std::string::npos);
        EXPECT_EQ(log.find(secret), std::string::npos);
    }
    // Shows that the log was really captured: on an empty log the searches above would pass
    // without proving anything.
    EXPECT_NE(log.find("PUT /users/link_device/" + std::to_string(id) + " 200"), std::string::npos) << log;
}

TEST(CryptoTest, PasswordHashesAreSaltedAndVerifyOnlyTheirPassword) {
    // The same password is hashed twice; only a fresh salt in each hash can make the two strings
    // differ.
    std::string a = Crypto::hashPassword("secret-pw", PasswordCost::lowest());
    std::string b = Crypto::hashPassword("secret-pw", PasswordCost::lowest());
    EXPECT_NE(a, b);
    EXPECT_TRUE(Crypto::verifyPassword("secret-pw", a));
    EXPECT_TRUE(Crypto::verifyPassword("secret-pw", b));
    EXPECT_FALSE(Crypto::verifyPassword("secret-pW", a));
    // Values that are not ours never verify (and never crash).
    for (std::string bad : {std::string(""), std::string("secret-pw"), std::string("pbkdf2-sha256$1000$zz$00"),
                            std::string("pbkdf2-sha256$0$00$00"),
                            std::string("md5$1000$00$00"), a.substr(0, a.size() - 2)}) {
        // The last value is a real hash with its final two characters cut off, so a damaged hash
        // must fail as well as a foreign format.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Crypto::verifyPassword("secret-pw", bad));
    }
    EXPECT_NE(Crypto::randomToken(), Crypto::randomToken());
}

TEST(StoreOpen, UnusableFileIsAClearError) {
    // The folder does not exist, and SQLite creates a file but not its folders, so opening must
    // fail.
    EXPECT_THROW(Database("/nonexistent-folder/for/the/server.db"), StoreError);
}

}  // namespace
}  // namespace server
