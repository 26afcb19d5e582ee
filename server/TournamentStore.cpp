#include "server/TournamentStore.h"

#include <sqlite3.h>

#include "server/SqliteStatement.h"

namespace server {

namespace {

const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS knockout_tournaments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    config_id INTEGER NOT NULL,
    round_count INTEGER NOT NULL,
    entry_cost INTEGER NOT NULL,
    first_prize INTEGER NOT NULL,
    second_prize INTEGER NOT NULL,
    opened_at_ms INTEGER NOT NULL,
    filled INTEGER NOT NULL DEFAULT 0,
    paid INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS knockout_seats (
    tournament_id INTEGER NOT NULL,
    round INTEGER NOT NULL,
    slot INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    seated_at_ms INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (tournament_id, round, slot)
);
CREATE INDEX IF NOT EXISTS knockout_seats_by_user ON knockout_seats(user_id, round);
CREATE TABLE IF NOT EXISTS knockout_matches (
    tournament_id INTEGER NOT NULL,
    round INTEGER NOT NULL,
    pair INTEGER NOT NULL,
    match_id INTEGER NOT NULL,
    PRIMARY KEY (tournament_id, round, pair)
);
)sql";

// recordOf reads these by position, so the order here and the indexes there must change together.
// The trailing space lets a WHERE clause be appended directly.
const char* const COLUMNS =
    "SELECT id, config_id, round_count, entry_cost, first_prize, second_prize, opened_at_ms, filled, paid "
    "FROM knockout_tournaments ";

TournamentRecord recordOf(const Statement& row) {
    TournamentRecord t;
    t.id = row.integer(0);
    t.configId = row.integer32(1);
    t.roundCount = row.integer32(2);
    t.entryCost = row.integer32(3);
    t.firstPrize = row.integer32(4);
    t.secondPrize = row.integer32(5);
    t.openedAtMs = row.integer(6);
    t.filled = row.integer(7) != 0;
    t.paid = row.integer(8) != 0;
    return t;
}

}  // namespace

TournamentStore::TournamentStore(Database& database) : database_(database) {
    database_.transaction([&] {
        database_.execute(SCHEMA);
        // A file from before the seats kept their time gets the column; its seats count as taken
        // long ago, so the round clock ends their pairs at the next look.
        if (!database_.hasColumn("knockout_seats", "seated_at_ms"))
            database_.execute("ALTER TABLE knockout_seats ADD COLUMN seated_at_ms INTEGER NOT NULL DEFAULT 0");
    });
}

std::vector<long long> TournamentStore::unpaid() {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT id FROM knockout_tournaments WHERE paid = 0 ORDER BY id");
    std::vector<long long> ids;
    while (find.step()) ids.push_back(find.integer(0));
    return ids;
}

long long TournamentStore::pairSeatedAtMs(long long id, int round, int pair) {
    Database::Lease db = database_.reader();
    // The first round starts when its last seat is taken, the later ones pair by pair.
    Statement find(db, "SELECT IFNULL(MAX(seated_at_ms), 0) FROM knockout_seats WHERE tournament_id = ?1 AND round = ?2 "
                       "AND (?2 = 0 OR slot IN (?3, ?4))");
    find.bind(1, id).bind(2, round).bind(3, 2 * pair).bind(4, 2 * pair + 1);
    return find.step() ? find.integer(0) : 0;
}

std::vector<long long> TournamentStore::tournamentsWithSharedSeats() {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT DISTINCT tournament_id FROM knockout_seats GROUP BY tournament_id, round, user_id "
                       "HAVING COUNT(*) > 1 ORDER BY tournament_id");
    std::vector<long long> ids;
    while (find.step()) ids.push_back(find.integer(0));
    return ids;
}

void TournamentStore::removeTournament(long long id) {
    Database::Lease db = database_.writer();
    for (const char* sql : {"DELETE FROM knockout_matches WHERE tournament_id = ?", "DELETE FROM knockout_seats WHERE tournament_id = ?",
                            "DELETE FROM knockout_tournaments WHERE id = ?"})
        Statement(db, sql).bind(1, id).run();
}

void TournamentStore::dropRepeatedSeats(long long id) {
    Database::Lease db = database_.writer();
    Statement(db, "DELETE FROM knockout_seats WHERE tournament_id = ?1 AND slot > (SELECT MIN(o.slot) FROM "
                  "knockout_seats o WHERE o.tournament_id = ?1 AND o.round = knockout_seats.round AND "
                  "o.user_id = knockout_seats.user_id)")
        .bind(1, id)
        .run();
}

void TournamentStore::holdOneSeatPerPlayer() {
    database_.execute("CREATE UNIQUE INDEX IF NOT EXISTS knockout_seats_one_per_player ON "
                      "knockout_seats(tournament_id, round, user_id)");
}

// Ignores the record's id, filled and paid: SQLite assigns the id, and the column defaults start
// both flags at 0.
long long TournamentStore::insertTournament(const TournamentRecord& t) {
    Database::Lease db = database_.writer();
    Statement insert(db,
                     "INSERT INTO knockout_tournaments (config_id, round_count, entry_cost, first_prize, "
                     "second_prize, opened_at_ms) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, t.configId)
        .bind(2, t.roundCount)
        .bind(3, t.entryCost)
        .bind(4, t.firstPrize)
        .bind(5, t.secondPrize)
        .bind(6, t.openedAtMs)
        .run();
    // SQLite keeps the last rowid per connection, so it is read through the lease that did the
    // insert.
    return sqlite3_last_insert_rowid(db);
}

std::optional<TournamentRecord> TournamentStore::find(long long id) {
    Database::Lease db = database_.reader();
    Statement find(db, std::string(COLUMNS) + "WHERE id = ?");
    find.bind(1, id);
    if (!find.step()) return std::nullopt;
    return recordOf(find);
}

std::optional<TournamentRecord> TournamentStore::openOf(int configId) {
    Database::Lease db = database_.reader();
    // AUTOINCREMENT ids only grow, so the highest id is the newest tournament.
    Statement find(db, std::string(COLUMNS) + "WHERE config_id = ? AND filled = 0 ORDER BY id DESC LIMIT 1");
    find.bind(1, configId);
    if (!find.step()) return std::nullopt;
    return recordOf(find);
}

void TournamentStore::setFilled(long long id) {
    Database::Lease db = database_.writer();
    Statement update(db, "UPDATE knockout_tournaments SET filled = 1 WHERE id = ?");
    update.bind(1, id).run();
}

bool TournamentStore::markPaid(long long id) {
    Database::Lease db = database_.writer();
    // The paid = 0 condition makes test and change one step: the first call changes one row and
    // returns true, a second changes none and returns false. An unknown id gives false as well.
    Statement update(db, "UPDATE knockout_tournaments SET paid = 1 WHERE id = ? AND paid = 0");
    update.bind(1, id).run();
    return sqlite3_changes(db) == 1;
}

std::map<int, long long> TournamentStore::seats(long long id, int round) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT slot, user_id FROM knockout_seats WHERE tournament_id = ? AND round = ?");
    find.bind(1, id).bind(2, round);
    // Free slots have no entry; a round without seats gives an empty map.
    std::map<int, long long> seats;
    while (find.step()) seats[find.integer32(0)] = find.integer(1);
    return seats;
}

bool TournamentStore::takeSeat(long long id, int round, int slot, long long userId, long long atMs) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT INTO knockout_seats (tournament_id, round, slot, user_id, seated_at_ms) "
                         "VALUES (?, ?, ?, ?, ?)");
    return insert.bind(1, id).bind(2, round).bind(3, slot).bind(4, userId).bind(5, atMs).run();
}

std::vector<long long> TournamentStore::tournamentsOf(long long userId) {
    Database::Lease db = database_.reader();
    // Without the round condition, a player with seats in rounds 0, 1 and 2 would get the same
    // tournament three times.
    Statement find(db, "SELECT tournament_id FROM knockout_seats WHERE user_id = ? AND round = 0 "
                       "ORDER BY tournament_id DESC");
    find.bind(1, userId);
    std::vector<long long> ids;
    while (find.step()) ids.push_back(find.integer(0));
    return ids;
}

std::optional<long long> TournamentStore::matchOf(long long id, int round, int pair) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT match_id FROM knockout_matches WHERE tournament_id = ? AND round = ? AND pair = ?");
    find.bind(1, id).bind(2, round).bind(3, pair);
    if (!find.step()) return std::nullopt;
    return find.integer(0);
}

bool TournamentStore::setMatch(long long id, int round, int pair, long long matchId) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT INTO knockout_matches (tournament_id, round, pair, match_id) VALUES (?, ?, ?, ?)");
    // After false, matchOf gives the match that was recorded first.
    return insert.bind(1, id).bind(2, round).bind(3, pair).bind(4, matchId).run();
}

}  // namespace server
