#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/Database.h"

struct sqlite3;

namespace server {

// A failed SQLite call; the message is SQLite's own and never holds a bound value.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UserRecord {
    long long id = 0;
    std::string username;
    std::string email;         // empty for guests
    std::string passwordHash;  // empty for guests, who have no password
    std::string language;
    bool guest = false;
    bool liked = false;
    bool rated = false;
};

// The accounts' side of the server's database: accounts, sessions, linked devices and the push
// messages waiting for each user. Tokens and registration ids are kept only as digests, passwords
// only as salted hashes. Every value goes in as a bound parameter. Thread-safe.
class Store {
public:
    // Makes its tables when missing; throws StoreError.
    explicit Store(Database& database);
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A guest account named "Guest" followed by its id.
    UserRecord createGuest(const std::string& language);

    enum class CreateOutcome { CREATED, USERNAME_TAKEN, EMAIL_TAKEN, BOTH_TAKEN };
    // Names and e-mail addresses are unique without regard to case.
    CreateOutcome createUser(const std::string& username, const std::string& email, const std::string& passwordHash,
                             const std::string& language, UserRecord* created);
    bool usernameTaken(const std::string& username);
    bool emailTaken(const std::string& email);

    std::optional<UserRecord> findUser(long long id);
    void setPasswordHash(long long userId, const std::string& passwordHash);
    // Changes the given parts of an account; false when the name or address went to another
    // account first.
    bool updateUser(long long id, const std::optional<std::string>& username, const std::optional<std::string>& email,
                    const std::optional<std::string>& passwordHash);
    // The language the account's texts (push messages) are written in.
    void setLanguage(long long id, const std::string& language);
    // By user name or e-mail address, without regard to case.
    std::optional<UserRecord> findUserByLogin(const std::string& login);

    void addSession(const std::string& tokenDigest, long long userId);
    std::optional<long long> userForSession(const std::string& tokenDigest);

    // A registration id belongs to one device and so to one account: linking it again moves it.
    void linkDevice(const std::string& regIdDigest, long long userId, int type);
    std::optional<long long> userForDevice(const std::string& regIdDigest);

    void queuePush(long long userId, const std::string& payload);
    // The same, first deleting the user's waiting in-game payloads of that kind ("i") for that
    // match ("mid") in rows after `afterRow` (those not handed out yet): only the latest is kept.
    void replacePush(long long userId, const std::string& payload, long long afterRow, const std::string& inGameKind,
                     const std::string& matchId);
    struct PushRow {
        long long id = 0;
        std::string payload;
        long long created = 0;  // wall clock, seconds
    };
    // The user's waiting payloads in rows after `afterRow`, oldest first, at most `limit`; they stay
    // until deletePush().
    std::vector<PushRow> peekPush(long long userId, long long afterRow = 0, size_t limit = 1u << 30);
    // Deletes the user's payloads up to and including the row `lastId`.
    void deletePush(long long userId, long long lastId);
    void deletePushRows(long long userId, const std::vector<long long>& rows);
    // How long payloads of a kind ("t", and for in-game ones "i"; empty: any) are kept.
    struct PushAge {
        std::string kind, inGameKind;
        long long seconds = 0;
    };
    // Deletes every payload older than the first age in the list that fits its kind; those that
    // fit none are kept. The count deleted.
    long long deleteExpiredPush(const std::vector<PushAge>& ages, long long now);

private:
    static std::optional<UserRecord> findUserWhere(sqlite3* db, const char* condition, const std::string& value);
    static bool existsWhere(sqlite3* db, const char* condition, const std::string& value);

    Database& database_;
};

}  // namespace server
