/*
 * Keeps in SQLite when each player last used each game's free ticket and where the player's wheel
 * stands. Each read or write is one statement on its own lease, so a caller that decides by a read
 * and then writes needs one transaction around both, as the wheel spin has.
 */
#include "server/MiniGameStore.h"

#include <algorithm>

#include <sqlite3.h>

#include "server/SqliteStatement.h"

namespace server {

namespace {

// The setters' INSERT OR REPLACE relies on these primary keys to overwrite the old row instead of
// adding another.
const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS free_tickets (
    user_id INTEGER NOT NULL,
    game INTEGER NOT NULL,
    used_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, game)
);
CREATE TABLE IF NOT EXISTS wheel_positions (
    user_id INTEGER PRIMARY KEY,
    position INTEGER NOT NULL
);
)sql";

}  // namespace

MiniGameStore::MiniGameStore(Database& database) : database_(database) {
    database_.execute(SCHEMA);
}

long long MiniGameStore::freeTicketUsedAt(long long userId, int game) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT used_at FROM free_tickets WHERE user_id = ? AND game = ?");
    find.bind(1, userId).bind(2, game);
    return find.step() ? find.integer(0) : 0;
}

long long MiniGameStore::secondsToFreeTicket(long long userId, int game, long long now, long long waitSeconds) {
    const long long used = freeTicketUsedAt(userId, game);
    // No row reads as 0; without this exit, a clock below waitSeconds would make a new player
    // wait.
    if (used == 0) return 0;
    // Used at 1000 with a wait of 600, now 1200 gives 400; from 1600 on it stays 0.
    return std::max(0LL, used + waitSeconds - now);
}

void MiniGameStore::setFreeTicketUsedAt(long long userId, int game, long long at) {
    Database::Lease db = database_.writer();
    Statement upsert(db, "INSERT OR REPLACE INTO free_tickets (user_id, game, used_at) VALUES (?, ?, ?)");
    upsert.bind(1, userId).bind(2, game).bind(3, at);
    upsert.run();
}

long long MiniGameStore::wheelPosition(long long userId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT position FROM wheel_positions WHERE user_id = ?");
    find.bind(1, userId);
    return find.step() ? find.integer(0) : 0;
}

void MiniGameStore::setWheelPosition(long long userId, long long position) {
    Database::Lease db = database_.writer();
    Statement upsert(db, "INSERT OR REPLACE INTO wheel_positions (user_id, position) VALUES (?, ?)");
    upsert.bind(1, userId).bind(2, position);
    upsert.run();
}

}  // namespace server
