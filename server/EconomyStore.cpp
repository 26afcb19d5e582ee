/*
 * Stores three per-user records in SQLite: credited orders, ticket counts and the last xp shown.
 * Each method takes a lease on the shared database, a reader to look up and a writer to change,
 * then binds and runs its statements. A user without a row is a normal case, read as zero tickets
 * or as no xp.
 */
#include "server/EconomyStore.h"

#include <sqlite3.h>

#include "server/SqliteStatement.h"

namespace server {

namespace {

// The uniqueness is on order_id alone, so an order claimed by one user cannot be claimed by
// another.
const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS credited_orders (
    order_id TEXT NOT NULL UNIQUE,
    user_id INTEGER NOT NULL,
    product_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS tickets (
    user_id INTEGER PRIMARY KEY,
    rebound_shot INTEGER NOT NULL,
    wheel INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS viewed_xp (
    user_id INTEGER PRIMARY KEY,
    xp INTEGER NOT NULL
);
)sql";

}  // namespace

EconomyStore::EconomyStore(Database& database) : database_(database) {
    database_.execute(SCHEMA);
}


bool EconomyStore::claimOrder(const std::string& orderId, long long userId, const std::string& productId) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT INTO credited_orders (order_id, user_id, product_id) VALUES (?, ?, ?)");
    insert.bind(1, orderId).bind(2, userId).bind(3, productId);
    // No lookup comes first: the UNIQUE constraint refuses a repeated order, so two simultaneous
    // claims cannot both succeed.
    return insert.run();
}

std::array<int, EconomyStore::TICKET_GAMES> EconomyStore::tickets(long long userId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT rebound_shot, wheel FROM tickets WHERE user_id = ?");
    find.bind(1, userId);
    if (!find.step())
        return {0, 0};
    return {static_cast<int>(find.integer(0)), static_cast<int>(find.integer(1))};
}

std::array<int, EconomyStore::TICKET_GAMES> EconomyStore::addTickets(long long userId,
                                                                      const std::array<int, TICKET_GAMES>& added) {
    Database::Lease db = database_.writer();
    // One statement: two crediting calls at once cannot lose either's tickets.
    Statement upsert(db,
                     "INSERT INTO tickets (user_id, rebound_shot, wheel) VALUES (?, ?, ?) ON CONFLICT(user_id) DO "
                     "UPDATE SET rebound_shot = rebound_shot + excluded.rebound_shot, wheel = wheel + excluded.wheel");
    // Index 0 is rebound_shot and 1 is wheel, as in the results. A row of 2 and 1 with {3, 0}
    // added becomes 5 and 1; without a row the amounts are inserted as they are.
    upsert.bind(1, userId).bind(2, static_cast<long long>(added[0])).bind(3, static_cast<long long>(added[1]));
    upsert.run();
    Statement find(db, "SELECT rebound_shot, wheel FROM tickets WHERE user_id = ?");
    find.bind(1, userId);
    find.step();
    return {static_cast<int>(find.integer(0)), static_cast<int>(find.integer(1))};
}

std::optional<int> EconomyStore::viewedXp(long long userId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT xp FROM viewed_xp WHERE user_id = ?");
    find.bind(1, userId);
    // No row differs from a stored 0.
    if (!find.step())
        return std::nullopt;
    return static_cast<int>(find.integer(0));
}

void EconomyStore::setViewedXp(long long userId, int xp) {
    Database::Lease db = database_.writer();
    // REPLACE drops the old row whole, so a further column would lose its value here. A lower xp
    // also overwrites a higher one.
    Statement upsert(db, "INSERT OR REPLACE INTO viewed_xp (user_id, xp) VALUES (?, ?)");
    upsert.bind(1, userId).bind(2, static_cast<long long>(xp));
    upsert.run();
}

}  // namespace server
