/*
 * Keeps social profiles, token digests, account links, friendships, purchases and like and rating
 * marks as rows of one SQLite database. Profile ids arrive as text, are turned into row numbers by
 * profileRow before they reach a query, and go back out through profileText. Methods that change
 * rows take a writer lease and plain lookups take a reader lease. Rules such as one account per
 * profile or one owner per order rest on the tables' UNIQUE and PRIMARY KEY constraints, and the
 * methods work out their outcomes from what those refuse or skip. The queries also use the users
 * and sessions tables, which the schema here does not create.
 */
#include "server/ServiceStore.h"

#include <sqlite3.h>

#include <chrono>

#include "server/SqliteStatement.h"
#include "server/Store.h"

namespace server {

namespace {

// Every statement has IF NOT EXISTS, so running it on an existing database keeps the rows, but an
// edited column here does not reach a table that is already there. NOCASE folds ASCII letters
// only: "Ann" and "ANN" are one name, while "É" and "é" are two. The two separate UNIQUE marks in
// social_links are what make a link one to one.
constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS social_profiles (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS social_tokens (
    token_digest TEXT PRIMARY KEY,
    profile_id INTEGER NOT NULL REFERENCES social_profiles(id),
    revoked INTEGER NOT NULL DEFAULT 0,
    created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS social_links (
    profile_id INTEGER NOT NULL UNIQUE REFERENCES social_profiles(id),
    user_id INTEGER NOT NULL UNIQUE REFERENCES users(id)
);
CREATE TABLE IF NOT EXISTS social_friends (
    profile_id INTEGER NOT NULL REFERENCES social_profiles(id),
    friend_id INTEGER NOT NULL REFERENCES social_profiles(id),
    PRIMARY KEY (profile_id, friend_id)
);
CREATE TABLE IF NOT EXISTS purchases (
    order_id TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    product_id TEXT NOT NULL,
    platform TEXT NOT NULL,
    data TEXT NOT NULL,
    signature TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS purchases_by_user ON purchases(user_id, created);
)";

// Profile ids look like a social network's: long decimal numbers, apart from the game's user ids.
constexpr long long PROFILE_ID_OFFSET = 100000000000LL;

// Whole seconds, so rows made within the same second get equal times; an order by time needs a
// second key, as in ordersOf.
long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The inverse of profileRow: row 1 becomes "100000000001".
std::string profileText(long long row) {
    return std::to_string(row + PROFILE_ID_OFFSET);
}

// The row of a profile id text; nothing for anything that is not one of ours.
std::optional<long long> profileRow(const std::string& id) {
    // Signs and spaces must be refused here because stoll would accept them. At most 18 digits
    // always fit a long long, so stoll cannot throw for range.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    long long value = std::stoll(id) - PROFILE_ID_OFFSET;
    // Row numbers start at 1, so "100000000000" (0 after the subtraction) and "42" (negative) are
    // no profile, while "100000000001" is row 1.
    if (value <= 0) return std::nullopt;
    return value;
}

}  // namespace

ServiceStore::ServiceStore(Database& database) : database_(database) {
    database_.execute(SCHEMA);
}


// Insert first, then read: a name already there makes the insert do nothing, and the select finds
// the row either way. The column's NOCASE also governs the comparison in the select, so asking for
// "ANN" after "Ann" returns the first profile with its stored spelling.
SocialProfile ServiceStore::profileNamed(const std::string& name) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT OR IGNORE INTO social_profiles (name, created) VALUES (?, ?)");
    insert.bind(1, name).bind(2, now()).run();
    Statement find(db, "SELECT id, name FROM social_profiles WHERE name = ?");
    find.bind(1, name);
    if (!find.step()) throw StoreError("the profile just made is missing");
    return SocialProfile{profileText(find.integer(0)), find.text(1)};
}

// A malformed id and a well-formed one without a row get the same answer.
std::optional<SocialProfile> ServiceStore::findProfile(const std::string& id) {
    std::optional<long long> row = profileRow(id);
    if (!row) return std::nullopt;
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT id, name FROM social_profiles WHERE id = ?");
    find.bind(1, *row);
    if (!find.step()) return std::nullopt;
    return SocialProfile{profileText(find.integer(0)), find.text(1)};
}

void ServiceStore::addSocialToken(const std::string& tokenDigest, const std::string& profileId) {
    std::optional<long long> row = profileRow(profileId);
    // Unlike the lookups, which answer nothing, a malformed id throws here, as there is no result
    // to report it with.
    if (!row) throw StoreError("not a profile id");
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT INTO social_tokens (token_digest, profile_id, created) VALUES (?, ?, ?)");
    insert.bind(1, tokenDigest).bind(2, *row).bind(3, now()).run();
}

std::optional<SocialProfile> ServiceStore::profileForToken(const std::string& tokenDigest) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT p.id, p.name FROM social_tokens t JOIN social_profiles p ON p.id = t.profile_id "
                   "WHERE t.token_digest = ? AND t.revoked = 0");
    find.bind(1, tokenDigest);
    if (!find.step()) return std::nullopt;
    return SocialProfile{profileText(find.integer(0)), find.text(1)};
}

// The row is marked, not deleted, and profileForToken filters on the mark. An unknown digest
// changes nothing.
void ServiceStore::revokeSocialToken(const std::string& tokenDigest) {
    Database::Lease db = database_.writer();
    Statement update(db, "UPDATE social_tokens SET revoked = 1 WHERE token_digest = ?");
    update.bind(1, tokenDigest).run();
}

std::optional<long long> ServiceStore::userForProfile(const std::string& profileId) {
    std::optional<long long> row = profileRow(profileId);
    if (!row) return std::nullopt;
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT user_id FROM social_links WHERE profile_id = ?");
    find.bind(1, *row);
    if (!find.step()) return std::nullopt;
    return find.integer(0);
}

std::optional<std::string> ServiceStore::profileForUser(long long userId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT profile_id FROM social_links WHERE user_id = ?");
    find.bind(1, userId);
    if (!find.step()) return std::nullopt;
    return profileText(find.integer(0));
}

// With profile row 1 linked to user 7: the same pair again gives LINKED, row 1 with user 8 gives
// PROFILE_TAKEN, and row 2 with user 7 fails the UNIQUE user_id and gives USER_HAS_ANOTHER. The
// lookup and the insert share one writer lease, and the meaning of a refused insert depends on
// that lookup coming first.
ServiceStore::LinkOutcome ServiceStore::link(const std::string& profileId, long long userId) {
    std::optional<long long> row = profileRow(profileId);
    // LinkOutcome has no value for a malformed id, so it is reported as a taken profile.
    if (!row) return LinkOutcome::PROFILE_TAKEN;
    Database::Lease db = database_.writer();
    Statement byProfile(db, "SELECT user_id FROM social_links WHERE profile_id = ?");
    byProfile.bind(1, *row);
    if (byProfile.step()) return byProfile.integer(0) == userId ? LinkOutcome::LINKED : LinkOutcome::PROFILE_TAKEN;
    Statement insert(db, "INSERT INTO social_links (profile_id, user_id) VALUES (?, ?)");
    // The profile is free, so a refusal means the account has another one.
    return insert.bind(1, *row).bind(2, userId).run() ? LinkOutcome::LINKED : LinkOutcome::USER_HAS_ANOTHER;
}

bool ServiceStore::unlink(long long userId) {
    Database::Lease db = database_.writer();
    Statement remove(db, "DELETE FROM social_links WHERE user_id = ?");
    remove.bind(1, userId).run();
    // sqlite3_changes counts the rows of the connection's latest write, so it must be read before
    // any other write on this lease.
    return sqlite3_changes(db) > 0;
}

bool ServiceStore::befriend(const std::string& profileId, const std::string& friendId) {
    std::optional<long long> a = profileRow(profileId), b = profileRow(friendId);
    if (!a || !b || *a == *b) return false;
    Database::Lease db = database_.writer();
    // Both directions in one statement, so that a friendship is never one-sided.
    Statement(db, "INSERT OR IGNORE INTO social_friends (profile_id, friend_id) VALUES (?, ?), (?, ?)")
        .bind(1, *a).bind(2, *b).bind(3, *b).bind(4, *a).run();
    // Also true for two who are friends already: the insert skips the rows that exist.
    return true;
}

std::vector<PlayingFriend> ServiceStore::playingFriends(const std::string& profileId) {
    std::vector<PlayingFriend> friends;
    std::optional<long long> row = profileRow(profileId);
    if (!row) return friends;
    Database::Lease db = database_.reader();
    // The inner join drops friends whose profile has no linked account. The subquery takes the
    // newest session's time, and is NULL for an account without sessions.
    Statement find(db,
                   "SELECT l.user_id, f.friend_id, (SELECT MAX(created) FROM sessions s WHERE s.user_id = l.user_id) "
                   "FROM social_friends f JOIN social_links l ON l.profile_id = f.friend_id "
                   "WHERE f.profile_id = ? ORDER BY l.user_id");
    find.bind(1, *row);
    while (find.step()) friends.push_back({find.integer(0), profileText(find.integer(1)), find.integer(2)});
    return friends;
}

// Goes from the first account to its profile, to that profile's friends, to their accounts. One
// direction is enough because befriend stores both. An account without a linked profile yields no
// row, hence false.
bool ServiceStore::areFriends(long long userId, long long otherId) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT 1 FROM social_links a JOIN social_friends f ON f.profile_id = a.profile_id "
                   "JOIN social_links b ON b.profile_id = f.friend_id WHERE a.user_id = ? AND b.user_id = ?");
    find.bind(1, userId).bind(2, otherId);
    return find.step();
}

void ServiceStore::setLiked(long long userId) {
    Database::Lease db = database_.writer();
    Statement(db, "UPDATE users SET liked = 1 WHERE id = ?").bind(1, userId).run();
}

void ServiceStore::setRated(long long userId) {
    Database::Lease db = database_.writer();
    Statement(db, "UPDATE users SET rated = 1 WHERE id = ?").bind(1, userId).run();
}

// The query must take the user id as its single parameter and select the flag as its first column.
// An unknown user gives no row and reads as false.
bool ServiceStore::userFlag(long long userId, const char* sql) {
    Database::Lease db = database_.reader();
    Statement find(db, sql);
    find.bind(1, userId);
    return find.step() && find.integer(0) != 0;
}

bool ServiceStore::hasLiked(long long userId) {
    return userFlag(userId, "SELECT liked FROM users WHERE id = ?");
}

bool ServiceStore::hasRated(long long userId) {
    return userFlag(userId, "SELECT rated FROM users WHERE id = ?");
}

// The refusal comes from the update itself, not from a lookup beforehand, so no other rename can
// slip in between a check and the change.
bool ServiceStore::renameUser(long long userId, const std::string& name) {
    Database::Lease db = database_.writer();
    Statement update(db, "UPDATE users SET username = ? WHERE id = ?");
    return update.bind(1, name).bind(2, userId).run();
}

// The order id decides: once user 7 has stored an order, the same order from user 7 gives
// ALREADY_STORED and from user 8 OTHER_ACCOUNT. A repeat leaves the first record's data, signature
// and time as they were.
ServiceStore::PurchaseOutcome ServiceStore::storePurchase(const std::string& orderId, long long userId,
                                                          const std::string& productId, const std::string& platform,
                                                          const std::string& data, const std::string& signature) {
    Database::Lease db = database_.writer();
    Statement insert(db,
                     "INSERT OR IGNORE INTO purchases (order_id, user_id, product_id, platform, data, signature, "
                     "created) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, orderId).bind(2, userId).bind(3, productId).bind(4, platform).bind(5, data).bind(6, signature)
        .bind(7, now())
        .run();
    // An ignored insert counts as zero changes, which is how a new order is told from a known one.
    if (sqlite3_changes(db) > 0) return PurchaseOutcome::STORED;
    Statement owner(db, "SELECT user_id FROM purchases WHERE order_id = ?");
    owner.bind(1, orderId);
    return owner.step() && owner.integer(0) == userId ? PurchaseOutcome::ALREADY_STORED
                                                       : PurchaseOutcome::OTHER_ACCOUNT;
}

std::vector<std::string> ServiceStore::ordersOf(long long userId) {
    Database::Lease db = database_.reader();
    // The rowid settles the order of purchases stored within the same second.
    Statement find(db, "SELECT order_id FROM purchases WHERE user_id = ? ORDER BY created, rowid");
    find.bind(1, userId);
    std::vector<std::string> orders;
    while (find.step()) orders.push_back(find.text(0));
    return orders;
}

}  // namespace server
