/*
 * Keeps accounts, sign-in sessions, device links and queued push messages in SQLite. The
 * constructor creates the tables, and after that each method leases a connection from the shared
 * Database: a reader for lookups, the writer for changes. Work that takes several statements runs
 * in a transaction so that it is kept or dropped as a whole. Push messages form a queue per user,
 * ordered by row id: they are queued or replaced, read with peekPush() without being removed, and
 * deleted by a separate call or by age.
 */
#include "server/Store.h"

#include <sqlite3.h>

#include <chrono>

#include "server/SqliteStatement.h"

namespace server {

namespace {

// IF NOT EXISTS lets this run on every start, but it also means that a column added here does not
// reach a table that already exists. SQLite lets any number of NULLs into a UNIQUE column, so
// guests can all lack an email, while NOCASE makes "Ann" and "ann" the same name. AUTOINCREMENT
// never hands out a deleted row's id again, which the push queue needs because its readers go on
// from the last id they saw.
constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT UNIQUE COLLATE NOCASE,
    email TEXT UNIQUE COLLATE NOCASE,
    password_hash TEXT,
    language TEXT NOT NULL DEFAULT 'en',
    guest INTEGER NOT NULL DEFAULT 0,
    liked INTEGER NOT NULL DEFAULT 0,
    rated INTEGER NOT NULL DEFAULT 0,
    created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    token_digest TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS devices (
    reg_id_digest TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    type INTEGER NOT NULL DEFAULT 0,
    linked INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS push_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    payload TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS push_messages_by_user ON push_messages(user_id, id);
)";

// readUser() reads these columns by position, so both must change together. The text ends in WHERE
// for the caller to add its condition.
constexpr const char* USER_COLUMNS =
    "SELECT id, username, email, password_hash, language, guest, liked, rated FROM users WHERE ";

// Wall-clock seconds, since the values are stored and compared again after a restart.
long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}


// Needs a row that step() has made ready. A NULL text column arrives as an empty string, so a
// guest without an address has an empty email.
UserRecord readUser(const Statement& row) {
    UserRecord user;
    user.id = row.integer(0);
    user.username = row.text(1);
    user.email = row.text(2);
    user.passwordHash = row.text(3);
    user.language = row.text(4);
    user.guest = row.integer(5) != 0;
    user.liked = row.integer(6) != 0;
    user.rated = row.integer(7) != 0;
    return user;
}

}  // namespace

Store::Store(Database& database) : database_(database) {
    database_.execute(SCHEMA);
}

// The name is built from the id, which exists only after the insert: row 42 is first stored
// without a name and then becomes "Guest42". The transaction keeps other connections from seeing
// the nameless row. createLinkedAccount() calls this inside a transaction of its own, so the one
// here has to work nested.
UserRecord Store::createGuest(const std::string& language) {
    UserRecord user;
    database_.transaction([&] {
        Database::Lease db = database_.writer();
        Statement insert(db, "INSERT INTO users (language, guest, created) VALUES (?, 1, ?)");
        insert.bind(1, language).bind(2, now()).run();
        // The last row id belongs to the connection, so it is read on the same lease that did the
        // insert.
        user.id = sqlite3_last_insert_rowid(db);
        Statement name(db, "UPDATE users SET username = ? WHERE id = ?");
        name.bind(1, "Guest" + std::to_string(user.id)).bind(2, user.id).run();
    });
    user.username = "Guest" + std::to_string(user.id);
    user.language = language;
    user.guest = true;
    return user;
}

// Fills created, which may be null, only when the outcome is CREATED.
Store::CreateOutcome Store::createUser(const std::string& username, const std::string& email,
                                       const std::string& passwordHash, const std::string& language,
                                       UserRecord* created) {
    // Checked and inserted under the write lock, so no other call of this server gets between.
    Database::Lease db = database_.writer();
    // Both lookups run before either is judged, so that BOTH_TAKEN can be told from a single
    // clash. They use the writer's own connection, the one that inserts.
    bool nameTaken = existsWhere(db, "username = ?", username);
    bool mailTaken = existsWhere(db, "email = ?", email);
    if (nameTaken && mailTaken) return CreateOutcome::BOTH_TAKEN;
    if (nameTaken) return CreateOutcome::USERNAME_TAKEN;
    if (mailTaken) return CreateOutcome::EMAIL_TAKEN;
    Statement insert(db,
                     "INSERT INTO users (username, email, password_hash, language, guest, created) "
                     "VALUES (?, ?, ?, ?, 0, ?)");
    insert.bind(1, username).bind(2, email).bind(3, passwordHash).bind(4, language).bind(5, now());
    // Only another process on the same file can get here first.
    if (!insert.run()) return CreateOutcome::USERNAME_TAKEN;
    if (created) {
        created->id = sqlite3_last_insert_rowid(db);
        created->username = username;
        created->email = email;
        created->passwordHash = passwordHash;
        created->language = language;
        created->guest = false;
        created->liked = created->rated = false;
    }
    return CreateOutcome::CREATED;
}

// The answer can be outdated as soon as the lease ends, so it is no reservation; createUser()
// checks again under the write lock.
bool Store::usernameTaken(const std::string& username) {
    Database::Lease db = database_.reader();
    return existsWhere(db, "username = ?", username);
}

bool Store::emailTaken(const std::string& email) {
    Database::Lease db = database_.reader();
    return existsWhere(db, "email = ?", email);
}

// The condition is pasted into the SQL and must be fixed text from the code; only the value is
// bound.
bool Store::existsWhere(sqlite3* db, const char* condition, const std::string& value) {
    Statement query(db, std::string("SELECT 1 FROM users WHERE ") + condition);
    query.bind(1, value);
    return query.step();
}

std::optional<UserRecord> Store::findUser(long long id) {
    Database::Lease db = database_.reader();
    Statement query(db, std::string(USER_COLUMNS) + "id = ?");
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    return readUser(query);
}

// An unknown id changes no row and is not reported.
void Store::setPasswordHash(long long userId, const std::string& passwordHash) {
    Database::Lease db = database_.writer();
    Statement update(db, "UPDATE users SET password_hash = ? WHERE id = ?");
    update.bind(1, passwordHash).bind(2, userId).run();
}

// Changes just the values given and returns false when the new name or address belongs to another
// account. An id that matches no row still returns true.
bool Store::updateUser(long long id, const std::optional<std::string>& username,
                       const std::optional<std::string>& email, const std::optional<std::string>& passwordHash) {
    Database::Lease db = database_.writer();
    // An account that changes its name or address is no longer a guest.
    Statement update(db,
                     "UPDATE users SET username = COALESCE(?, username), email = COALESCE(?, email), "
                     "password_hash = COALESCE(?, password_hash), "
                     "guest = CASE WHEN ? IS NULL AND ? IS NULL THEN guest ELSE 0 END WHERE id = ?");
    // A skipped parameter has to be NULL for COALESCE to keep the old value, so the statement must
    // hold no binding from an earlier use. The name and address are bound twice, the second time
    // for the guest test: a new password alone leaves the guest flag as it was.
    auto bindOptional = [&update](int index, const std::optional<std::string>& value) {
        if (value) update.bind(index, *value);
    };
    bindOptional(1, username);
    bindOptional(2, email);
    bindOptional(3, passwordHash);
    bindOptional(4, username);
    bindOptional(5, email);
    update.bind(6, id);
    return update.run();
}

void Store::setLanguage(long long id, const std::string& language) {
    Database::Lease db = database_.writer();
    Statement update(db, "UPDATE users SET language = ? WHERE id = ?");
    update.bind(1, language).bind(2, id).run();
}

std::optional<UserRecord> Store::findUserByLogin(const std::string& login) {
    Database::Lease db = database_.reader();
    // A user name never holds "@", so the two columns cannot both match different rows.
    return findUserWhere(db, login.find('@') == std::string::npos ? "username = ?" : "email = ?", login);
}

// Both columns used as conditions are unique, so the first row is the only one.
std::optional<UserRecord> Store::findUserWhere(sqlite3* db, const char* condition, const std::string& value) {
    Statement query(db, std::string(USER_COLUMNS) + condition);
    query.bind(1, value);
    if (!query.step()) return std::nullopt;
    return readUser(query);
}

void Store::addSession(const std::string& tokenDigest, long long userId) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT INTO sessions (token_digest, user_id, created) VALUES (?, ?, ?)");
    // A digest that is already stored must not be passed to a second user, so a clash throws
    // instead of overwriting.
    if (!insert.bind(1, tokenDigest).bind(2, userId).bind(3, now()).run())
        throw StoreError("session token collision");
}

std::optional<long long> Store::userForSession(const std::string& tokenDigest) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT user_id FROM sessions WHERE token_digest = ?");
    query.bind(1, tokenDigest);
    if (!query.step()) return std::nullopt;
    return query.integer(0);
}

// A device belongs to one user at a time: linked to user 7 and then to user 9, it keeps a single
// row and userForDevice() gives 9.
void Store::linkDevice(const std::string& regIdDigest, long long userId, int type) {
    Database::Lease db = database_.writer();
    Statement upsert(db,
                     "INSERT INTO devices (reg_id_digest, user_id, type, linked) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(reg_id_digest) DO UPDATE SET user_id = excluded.user_id, type = excluded.type, "
                     "linked = excluded.linked");
    upsert.bind(1, regIdDigest).bind(2, userId).bind(3, static_cast<long long>(type)).bind(4, now()).run();
}

std::optional<long long> Store::userForDevice(const std::string& regIdDigest) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT user_id FROM devices WHERE reg_id_digest = ?");
    query.bind(1, regIdDigest);
    if (!query.step()) return std::nullopt;
    return query.integer(0);
}

void Store::queuePush(long long userId, const std::string& payload) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT INTO push_messages (user_id, payload, created) VALUES (?, ?, ?)");
    insert.bind(1, userId).bind(2, payload).bind(3, now()).run();
}

// Drops the user's in-game messages of this kind and match that come after afterRow, then queues
// the new one at the end. With matching rows 10, 12 and 15 and afterRow 10, rows 12 and 15 go, 10
// stays, and the new row gets an id above 15. The transaction keeps readers from seeing the queue
// between the two steps.
void Store::replacePush(long long userId, const std::string& payload, long long afterRow,
                        const std::string& inGameKind, const std::string& matchId) {
    database_.transaction([&] {
        Database::Lease db = database_.writer();
        // Only this class writes the column, always as JSON; json_valid guards against anything else.
        Statement remove(db,
                         "DELETE FROM push_messages WHERE user_id = ? AND id > ? AND json_valid(payload) AND "
                         "json_extract(payload, '$.t') = 'i' AND json_extract(payload, '$.i') = ? AND "
                         "json_extract(payload, '$.mid') = ?");
        // SQLite does not treat the number 5 and the text '5' as equal here, so a payload must
        // hold "i" and "mid" as strings to be matched.
        remove.bind(1, userId).bind(2, afterRow).bind(3, inGameKind).bind(4, matchId).run();
        Statement insert(db, "INSERT INTO push_messages (user_id, payload, created) VALUES (?, ?, ?)");
        insert.bind(1, userId).bind(2, payload).bind(3, now()).run();
    });
}

// Oldest first and without removing anything. afterRow itself is excluded, so passing the last id
// received gives the next batch.
std::vector<Store::PushRow> Store::peekPush(long long userId, long long afterRow, size_t limit) {
    Database::Lease db = database_.reader();
    std::vector<PushRow> rows;
    Statement query(db, "SELECT id, payload, created FROM push_messages WHERE user_id = ? AND id > ? ORDER BY id LIMIT ?");
    query.bind(1, userId).bind(2, afterRow).bind(3, static_cast<long long>(limit));
    while (query.step()) rows.push_back(PushRow{query.integer(0), query.text(1), query.integer(2)});
    return rows;
}

// The user id is part of the condition, so an id from another user's queue deletes nothing.
void Store::deletePushRows(long long userId, const std::vector<long long>& rows) {
    database_.transaction([&] {
        Database::Lease db = database_.writer();
        for (long long row : rows) {
            Statement remove(db, "DELETE FROM push_messages WHERE user_id = ? AND id = ?");
            remove.bind(1, userId).bind(2, row).run();
        }
    });
}

// Deletes messages older than the age set for their kind and returns how many went. The first
// entry that fits a row decides for it, even when the row is too young for that entry, so narrow
// entries belong before broad ones. With a day for one in-game kind followed by an hour for its
// whole kind, a two-hour-old row of the first sort stays while its siblings go.
long long Store::deleteExpiredPush(const std::vector<PushAge>& ages, long long at) {
    // CASE keeps json_extract from running on text that is not JSON, which would fail the whole
    // statement. IFNULL turns a missing member into '', since a NULL comparison would stay NULL
    // under NOT and hide the row from later entries.
    auto member = [](const char* path) {
        return std::string("IFNULL(CASE WHEN json_valid(payload) THEN json_extract(payload, '") + path + "') END, '')";
    };
    // The condition of age k, on its own parameters ?(2 + 2k) and ?(3 + 2k); ?1 is the cut-off.
    auto fits = [&](size_t k) {
        // An entry with neither kind set keeps the plain "1" and fits every row, so it can serve
        // as the default at the end of the list.
        std::string condition = "1";
        if (!ages[k].kind.empty()) condition = member("$.t") + " = ?" + std::to_string(2 + 2 * k);
        if (!ages[k].inGameKind.empty()) condition += " AND " + member("$.i") + " = ?" + std::to_string(3 + 2 * k);
        return "(" + condition + ")";
    };
    long long deleted = 0;
    database_.transaction([&] {
    Database::Lease db = database_.writer();
    for (size_t j = 0; j < ages.size(); ++j) {
        // Each age takes the rows of its kind that no earlier one took.
        std::string sql = "DELETE FROM push_messages WHERE created < ?1 AND " + fits(j);
        // For j = 2 the statement asks for rows that fit entry 2 but neither entry 0 nor entry 1.
        for (size_t k = 0; k < j; ++k) sql += " AND NOT " + fits(k);
        Statement remove(db, sql);
        // The comparison is strict: at 1000 with an age of 100, a row created at 899 goes and one
        // created at 900 stays.
        remove.bind(1, at - ages[j].seconds);
        // The tests for empty kinds mirror those in fits(), because SQLite refuses to bind an
        // index above the highest one the text uses.
        for (size_t k = 0; k <= j; ++k) {
            if (!ages[k].kind.empty()) remove.bind(static_cast<int>(2 + 2 * k), ages[k].kind);
            if (!ages[k].inGameKind.empty()) remove.bind(static_cast<int>(3 + 2 * k), ages[k].inGameKind);
        }
        remove.run();
        // Read before the next statement on this connection replaces the count.
        deleted += sqlite3_changes(db);
    }
    });
    return deleted;
}

// Removes everything up to and including lastId. A message queued since the caller's peek has a
// higher id and stays.
void Store::deletePush(long long userId, long long lastId) {
    Database::Lease db = database_.writer();
    Statement remove(db, "DELETE FROM push_messages WHERE user_id = ? AND id <= ?");
    remove.bind(1, userId).bind(2, lastId).run();
}

}  // namespace server
