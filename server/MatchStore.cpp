/*
 * Keeps the server's match play in SQLite: matches with their moves, what players hold and own,
 * their relationships, the waiting queue, live turns and a few named settings. A method takes a
 * reader or writer lease from the shared Database, runs a Statement on it and turns rows into
 * plain records; ball layouts and number lists travel as text through the encode and decode pairs.
 * Methods that read and then write on the strength of it do both inside one transaction. Changes
 * are ordered by a rising number from nextSeq, which the caller puts into the match, and
 * updateMatch uses the number read earlier to notice that another change came first.
 */
#include "server/MatchStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "server/SqliteStatement.h"
#include "server/Store.h"

namespace server {

namespace {

// Run at each start, which leaves existing tables as they are; by the same token a column added
// here does not reach a table that already exists. AUTOINCREMENT on matches keeps ids from being
// reused and brings the sqlite_sequence table the constructor needs. The primary keys carry rules
// too: one move per number in a match, one reward row per match, one relationship per ordered pair
// of users, one queue place per user.
constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS matches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    player1 INTEGER NOT NULL,
    player2 INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    mode INTEGER NOT NULL,
    rule INTEGER NOT NULL,
    current_user INTEGER NOT NULL,
    group1 INTEGER NOT NULL,
    group2 INTEGER NOT NULL,
    winner INTEGER NOT NULL,
    last_move_num INTEGER NOT NULL,
    group_move_num INTEGER NOT NULL,
    guideline1 INTEGER NOT NULL,
    guideline2 INTEGER NOT NULL,
    breaker INTEGER NOT NULL,
    balls TEXT NOT NULL,
    pocketed1 TEXT NOT NULL,
    pocketed2 TEXT NOT NULL,
    results TEXT NOT NULL,
    seq INTEGER NOT NULL,
    changed_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS matches_by_player1 ON matches(player1, seq);
CREATE INDEX IF NOT EXISTS matches_by_player2 ON matches(player2, seq);
-- Whose turn it is: every change asks it of the other player, the computer's sweep of itself.
CREATE INDEX IF NOT EXISTS matches_by_current_user ON matches(current_user, mode);
CREATE TABLE IF NOT EXISTS moves (
    match_id INTEGER NOT NULL,
    move_num INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    cue_id INTEGER NOT NULL,
    force_x REAL NOT NULL,
    force_y REAL NOT NULL,
    cue_angle REAL NOT NULL,
    spin_radius REAL NOT NULL,
    spin_angle REAL NOT NULL,
    cue_x REAL NOT NULL,
    cue_y REAL NOT NULL,
    max_spin REAL NOT NULL,
    guideline INTEGER NOT NULL,
    foul INTEGER NOT NULL,
    pocketed TEXT NOT NULL,
    start_balls TEXT NOT NULL,
    seq INTEGER NOT NULL,
    PRIMARY KEY (match_id, move_num)
);
CREATE TABLE IF NOT EXISTS bank (
    user_id INTEGER PRIMARY KEY,
    coins INTEGER NOT NULL,
    friend_coins INTEGER NOT NULL,
    gems INTEGER NOT NULL,
    boost_extended INTEGER NOT NULL,
    boost_two_ball INTEGER NOT NULL,
    boost_rebound INTEGER NOT NULL,
    xp INTEGER NOT NULL,
    streak INTEGER NOT NULL,
    moves_played INTEGER NOT NULL,
    balls_potted INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS random_values (
    user_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    value REAL NOT NULL,
    PRIMARY KEY (user_id, position)
);
CREATE TABLE IF NOT EXISTS relationships (
    user_id INTEGER NOT NULL,
    other_id INTEGER NOT NULL,
    type INTEGER NOT NULL,
    PRIMARY KEY (user_id, other_id)
);
CREATE TABLE IF NOT EXISTS match_queue (
    user_id INTEGER PRIMARY KEY,
    since INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS profiles (
    user_id INTEGER PRIMARY KEY,
    avatar_id INTEGER NOT NULL,
    equipped_cue INTEGER NOT NULL,
    division_id INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS owned_cues (
    user_id INTEGER NOT NULL,
    cue_id INTEGER NOT NULL,
    PRIMARY KEY (user_id, cue_id)
);
CREATE TABLE IF NOT EXISTS owned_avatars (
    user_id INTEGER NOT NULL,
    avatar_id INTEGER NOT NULL,
    PRIMARY KEY (user_id, avatar_id)
);
CREATE TABLE IF NOT EXISTS live_turns (
    match_id INTEGER PRIMARY KEY,
    move_num INTEGER NOT NULL,
    mover INTEGER NOT NULL,
    started_at_ms INTEGER NOT NULL,
    clock1_ms INTEGER NOT NULL,
    clock2_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS server_settings (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS match_rewards (
    match_id INTEGER PRIMARY KEY,
    low_id INTEGER NOT NULL,
    high_id INTEGER NOT NULL,
    day INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS match_rewards_by_pair ON match_rewards(low_id, high_id, day);
-- A player's paid matches, whichever of the pair he is.
CREATE INDEX IF NOT EXISTS match_rewards_by_high ON match_rewards(high_id);
CREATE TABLE IF NOT EXISTS friend_credits (
    match_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    PRIMARY KEY (match_id, user_id)
);
)";

// What a new player's bank holds.
constexpr std::array<int, 3> STARTING_CREDITS = {500, 0, 5};
// In the order of the bank's columns: extended, two-ball, rebound.
constexpr std::array<int, 3> STARTING_BOOSTS = {3, 3, 3};
// Name of the row in server_settings that holds the last change number given out.
constexpr const char* SEQ_SETTING = "seq";
// Owned by everybody without a row in owned_cues; see ownsCue.
constexpr int DEFAULT_CUE = 1;
// The column order is a contract: readMatch picks columns by their index, and bindMatch binds the
// same order without the id. A new column has to be added in all three places, and in the INSERT
// and UPDATE texts. The trailing space lets callers append their WHERE directly.
constexpr const char* MATCH_COLUMNS =
    "SELECT id, player1, player2, kind, mode, rule, current_user, group1, group2, winner, last_move_num, "
    "group_move_num, guideline1, guideline2, breaker, balls, pocketed1, pocketed2, results, seq, changed_at "
    "FROM matches ";

// Wall-clock time in whole seconds, so two players queued within the same second get equal stamps;
// pairOrQueue breaks that tie by user id.
long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Joins the numbers with commas and no comma at the end: {3, 11} becomes "3,11". An empty list
// gives empty text, which decodeList reads back as an empty list.
std::string encodeList(const std::vector<int>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += ",";
        text += std::to_string(list[i]);
    }
    return text;
}

// The reverse of encodeList. Empty items are dropped, so "3,,11" gives two numbers, and an item
// that does not start with a number counts as 0, as atoi has it.
std::vector<int> decodeList(const std::string& text) {
    std::vector<int> list;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) list.push_back(std::atoi(item.c_str()));
    return list;
}

// Each side's result, then the league points each side was given (missing from a result kept
// before they were recorded: -1 each).
std::string encodeResults(const MatchRecord& m) {
    std::vector<int> flat;
    for (const auto& side : m.results) flat.insert(flat.end(), side.begin(), side.end());
    // With four numbers a side before them, the points land at positions 8 and 9, where
    // decodeResults looks for them.
    flat.insert(flat.end(), m.leaguePoints.begin(), m.leaguePoints.end());
    return encodeList(flat);
}

// Number i of the flat list belongs to side i / 4, field i % 4: number 6 is field 2 of side 1. A
// shorter text leaves the remaining fields at zero.
void decodeResults(const std::string& text, MatchRecord& m) {
    const std::vector<int> flat = decodeList(text);
    m.results = {};
    for (size_t i = 0; i < flat.size() && i < 8; ++i) m.results[i / 4][i % 4] = flat[i];
    m.leaguePoints = {-1, -1};
    // Both points must be there to replace the -1 marks; a text of eight or nine numbers keeps
    // them.
    if (flat.size() >= 10) m.leaguePoints = {flat[8], flat[9]};
}

// Builds a record from the current row of a MATCH_COLUMNS query, so the caller must have stepped
// onto a row first. Columns ending in 1 and 2 go to indexes 0 and 1 of the record's arrays, which
// makes player1 side 0 throughout.
MatchRecord readMatch(const Statement& row) {
    MatchRecord m;
    m.id = row.integer(0);
    m.players = {row.integer(1), row.integer(2)};
    m.kind = row.integer32(3);
    m.mode = row.integer32(4);
    m.rule = row.integer32(5);
    m.currentUser = row.integer(6);
    m.groups = {row.integer32(7), row.integer32(8)};
    m.winner = row.integer(9);
    m.lastMoveNum = row.integer32(10);
    m.groupMoveNum = row.integer32(11);
    m.guideline = {row.integer32(12), row.integer32(13)};
    m.breaker = row.integer(14);
    m.balls = MatchStore::decodeLayout(row.text(15));
    m.pocketed = {decodeList(row.text(16)), decodeList(row.text(17))};
    decodeResults(row.text(18), m);
    m.seq = row.integer(19);
    m.changedAt = row.integer(20);
    return m;
}

// Binds the match's columns from player1 on, in MATCH_COLUMNS order, starting at `first`.
int bindMatch(Statement& s, const MatchRecord& m, int first) {
    int i = first;
    // Generic, so that ids, ints and texts each reach the bind overload for their own type, while
    // the counter keeps the positions in step.
    auto next = [&](auto value) { s.bind(i++, value); };
    next(m.players[0]);
    next(m.players[1]);
    next(m.kind);
    next(m.mode);
    next(m.rule);
    next(m.currentUser);
    next(m.groups[0]);
    next(m.groups[1]);
    next(m.winner);
    next(m.lastMoveNum);
    next(m.groupMoveNum);
    next(m.guideline[0]);
    next(m.guideline[1]);
    next(m.breaker);
    next(MatchStore::encodeLayout(m.balls));
    next(encodeList(m.pocketed[0]));
    next(encodeList(m.pocketed[1]));
    next(encodeResults(m));
    next(m.seq);
    next(m.changedAt);
    // The first position still free. Twenty values are bound, so a start at 1 gives 21, where
    // updateMatch goes on with its WHERE values.
    return i;
}

}  // namespace

// Writes "x,y;" for each ball in layout order; the position in the text is the ball's index, so
// balls off the table are written too. The closing semicolon is part of the format: decodeLayout
// stops at a pair without it.
std::string MatchStore::encodeLayout(const BallLayout& layout) {
    std::string text;
    // Room enough for any pair: a double printed with 17 digits takes at most 24 characters, so
    // two of them with both separators and the terminator need 51.
    char buffer[64];
    for (const TablePoint& p : layout) {
        // 17 significant digits: strtod gives back the same double.
        std::snprintf(buffer, sizeof buffer, "%.17g,%.17g;", p.x, p.y);
        text += buffer;
    }
    return text;
}

// Reads the pairs back in ball order. Text that ends early or breaks the format ends the reading
// without an error, and the balls after that point stay off the table; pairs beyond BALL_COUNT are
// ignored.
BallLayout MatchStore::decodeLayout(const std::string& text) {
    BallLayout layout;
    // Must come before the reading, since the loop may stop before it has reached every ball.
    layout.fill({OFF_TABLE, OFF_TABLE});
    const char* at = text.c_str();
    for (int i = 0; i < BALL_COUNT && *at != '\0'; ++i) {
        char* end = nullptr;
        layout[i].x = std::strtod(at, &end);
        // strtod leaves `end` at the first character it did not use. For "0.5,-1.25;" that is the
        // comma after x and then the semicolon after y, and the next pair starts one past it.
        if (*end != ',') break;
        layout[i].y = std::strtod(end + 1, &end);
        if (*end != ';') break;
        at = end + 1;
    }
    return layout;
}

// Creates what is missing and sets the match id counter in one transaction, so that a start cut
// short does not leave the tables without the counter's first value.
MatchStore::MatchStore(Database& database) : database_(database) {
    database_.transaction([&] {
        // Has to run before the insert below: SQLite makes sqlite_sequence when the first
        // AUTOINCREMENT table is created. The insert's NOT EXISTS keeps later starts from adding a
        // second counter row for matches.
        database_.execute(SCHEMA);
        // The client reads match id 1 as "no match" (its current and live match ids), so the
        // first match a fresh store hands out is 2.
        database_.execute("INSERT INTO sqlite_sequence (name, seq) SELECT 'matches', 1 "
                          "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'matches');");
    });
}

// Lets callers put several calls of this store into one unit, such as a new change number, the
// match and its move, which are then kept together or not at all.
void MatchStore::transaction(const std::function<void()>& work) {
    database_.transaction(work);
}

// Gives out the next change number, starting from 1 in a store that has none yet. Lists of matches
// sort by this number, so a higher one means a later change.
long long MatchStore::nextSeq() {
    long long value = 0;
    transaction([&] {
        // Read and write share the transaction so that no other caller can read the same old value
        // in between and be given the same number.
        value = setting(SEQ_SETTING).value_or(0) + 1;
        saveSetting(SEQ_SETTING, value);
    });
    return value;
}

// The last number given out, or 0 before the first; it does not use up a number.
long long MatchStore::currentSeq() {
    return setting(SEQ_SETTING).value_or(0);
}

// Stores the record as a new row and returns the id the database chose. The record's own id is not
// looked at, and the caller has to set it from the result; seq and changedAt are stored as given.
long long MatchStore::insertMatch(const MatchRecord& match) {
    Database::Lease db = database_.writer();
    Statement insert(db,
                     "INSERT INTO matches (player1, player2, kind, mode, rule, current_user, group1, group2, winner, "
                     "last_move_num, group_move_num, guideline1, guideline2, breaker, balls, pocketed1, pocketed2, "
                     "results, seq, changed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindMatch(insert, match, 1);
    insert.run();
    // Asked on the same lease as the insert, because SQLite keeps the last row id per connection
    // and a later insert there would replace it.
    return sqlite3_last_insert_rowid(db);
}

// Replaces the whole row, but only if nobody changed it since the caller read it. `match.seq` is
// the new number and `expectedSeq` the one read. A match read at 40 and stamped 57 is stored while
// the row still says 40; if another change has made it 45, no row fits, nothing is written and the
// answer is false. An unknown id gives false as well.
bool MatchStore::updateMatch(const MatchRecord& match, long long expectedSeq) {
    Database::Lease db = database_.writer();
    Statement update(db,
                     "UPDATE matches SET player1 = ?, player2 = ?, kind = ?, mode = ?, rule = ?, current_user = ?, "
                     "group1 = ?, group2 = ?, winner = ?, last_move_num = ?, group_move_num = ?, guideline1 = ?, "
                     "guideline2 = ?, breaker = ?, balls = ?, pocketed1 = ?, pocketed2 = ?, results = ?, seq = ?, "
                     "changed_at = ? WHERE id = ? AND seq = ?");
    int next = bindMatch(update, match, 1);
    // The id goes to position 21 and the expected number to 22, right after the twenty bound
    // columns.
    update.bind(next, match.id).bind(next + 1, expectedSeq);
    update.run();
    // SQLite counts the rows the WHERE matched, even where the new values equal the old, so 1
    // means the change was stored. It must be asked before another statement writes on this
    // connection.
    return sqlite3_changes(db) == 1;
}

std::optional<MatchRecord> MatchStore::findMatch(long long id) {
    Database::Lease db = database_.reader();
    Statement query(db, std::string(MATCH_COLUMNS) + "WHERE id = ?");
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    return readMatch(query);
}

// The user's matches on either side and in any mode, latest change first.
std::vector<MatchRecord> MatchStore::matchesOf(long long userId, int limit) {
    Database::Lease db = database_.reader();
    Statement query(db, std::string(MATCH_COLUMNS) +
                             "WHERE player1 = ? OR player2 = ? ORDER BY seq DESC LIMIT ?");
    query.bind(1, userId).bind(2, userId).bind(3, limit);
    std::vector<MatchRecord> list;
    while (query.step()) list.push_back(readMatch(query));
    return list;
}

// `limit` restrains the ended matches alone; open ones are listed in full, even past it. With a
// limit of 30 and 12 open matches, up to 18 ended ones follow; with 35 open, all 35 are returned
// and no ended one.
std::vector<MatchRecord> MatchStore::matchList(long long userId, int limit) {
    Database::Lease db = database_.reader();
    // Mode 1 is an open invitation, 2 a match in play: every one of those, then the latest others.
    Statement open(db, std::string(MATCH_COLUMNS) +
                            "WHERE (player1 = ? OR player2 = ?) AND mode IN (1, 2) ORDER BY seq DESC");
    open.bind(1, userId).bind(2, userId);
    std::vector<MatchRecord> list;
    while (open.step()) list.push_back(readMatch(open));
    Statement ended(db, std::string(MATCH_COLUMNS) +
                             "WHERE (player1 = ? OR player2 = ?) AND mode NOT IN (1, 2) ORDER BY seq DESC LIMIT ?");
    // Held at 0 because SQLite takes a negative LIMIT as no limit, which would bring in the
    // player's whole history once the open matches exceed it.
    ended.bind(1, userId).bind(2, userId).bind(3, std::max(0, limit - static_cast<int>(list.size())));
    while (ended.step()) list.push_back(readMatch(ended));
    // Both parts are in order by themselves, but an ended match may have changed later than an
    // open one, so the joined list is sorted again.
    std::sort(list.begin(), list.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.seq > b.seq; });
    return list;
}

// player1 is the one who invited and player2 the one invited, so `sent` selects the column to look
// in.
int MatchStore::openInvitations(long long userId, bool sent) {
    Database::Lease db = database_.reader();
    Statement count(db, sent ? "SELECT COUNT(*) FROM matches WHERE player1 = ? AND mode = 1"
                              : "SELECT COUNT(*) FROM matches WHERE player2 = ? AND mode = 1");
    count.bind(1, userId);
    return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

// Ids of the matches that wait for the user to act: to play a turn, or to answer an invitation,
// whose current_user is the player it was offered to.
std::vector<long long> MatchStore::matchesAwaiting(long long userId) {
    Database::Lease db = database_.reader();
    // Mode 2 is a match in play, mode 1 one offered to the user.
    Statement query(db, "SELECT id FROM matches WHERE current_user = ? AND mode IN (1, 2) ORDER BY id");
    query.bind(1, userId);
    std::vector<long long> ids;
    while (query.step()) ids.push_back(query.integer(0));
    return ids;
}

// Pairs of opponent id and the time of the latest change between the two, one per opponent. The
// CASE picks the other side of each row, so for user 7 the matches 7 against 9 and 9 against 7
// both fall into the group of 9. Order follows the change number instead of the time, and matches
// of other kinds are left out.
std::vector<std::pair<long long, long long>> MatchStore::recentOpponents(long long userId, int limit) {
    Database::Lease db = database_.reader();
    Statement query(db,
                    "SELECT CASE WHEN player1 = ?1 THEN player2 ELSE player1 END AS other, MAX(seq) AS latest, "
                    "MAX(changed_at) FROM matches WHERE (player1 = ?1 OR player2 = ?1) AND kind = ?2 GROUP BY other "
                    "ORDER BY latest DESC LIMIT ?3");
    // The query uses numbered parameters, so one bind of ?1 fills all the places where the user's
    // id stands.
    query.bind(1, userId).bind(2, MatchRecord::KIND_PLAYERS).bind(3, limit);
    std::vector<std::pair<long long, long long>> opponents;
    while (query.step()) opponents.emplace_back(query.integer(0), query.integer(2));
    return opponents;
}

// Stores one move, strike and layout included, and returns what the insert reports. The key of
// match and move number allows no second move under the same number.
bool MatchStore::insertMove(const MoveRecord& move) {
    Database::Lease db = database_.writer();
    Statement insert(db,
                     "INSERT INTO moves (match_id, move_num, user_id, cue_id, force_x, force_y, cue_angle, "
                     "spin_radius, spin_angle, cue_x, cue_y, max_spin, guideline, foul, pocketed, start_balls, seq) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const Strike& s = move.strike;
    // Positions follow the column list of the INSERT; a column added in the middle moves every
    // number after it.
    insert.bind(1, move.matchId).bind(2, move.moveNum).bind(3, move.userId).bind(4, move.cueId);
    insert.bind(5, s.forceX).bind(6, s.forceY).bind(7, s.cueAngle).bind(8, s.spinRadius).bind(9, s.spinAngle);
    insert.bind(10, s.cueBall.x).bind(11, s.cueBall.y).bind(12, s.maxSpin).bind(13, move.guideline);
    insert.bind(14, move.foul).bind(15, encodeList(move.pocketed)).bind(16, encodeLayout(move.start));
    insert.bind(17, move.seq);
    return insert.run();
}

// Both ends of the range are included, and the moves come in playing order. Numbers without a
// stored move are simply absent, and a `from` above `to` gives an empty list.
std::vector<MoveRecord> MatchStore::moves(long long matchId, int from, int to) {
    Database::Lease db = database_.reader();
    Statement query(db,
                    "SELECT match_id, move_num, user_id, cue_id, force_x, force_y, cue_angle, spin_radius, "
                    "spin_angle, cue_x, cue_y, max_spin, guideline, foul, pocketed, start_balls, seq FROM moves "
                    "WHERE match_id = ? AND move_num BETWEEN ? AND ? ORDER BY move_num");
    query.bind(1, matchId).bind(2, from).bind(3, to);
    std::vector<MoveRecord> list;
    while (query.step()) {
        MoveRecord m;
        m.matchId = query.integer(0);
        m.moveNum = query.integer32(1);
        m.userId = query.integer(2);
        m.cueId = query.integer32(3);
        m.strike.forceX = query.real(4);
        m.strike.forceY = query.real(5);
        m.strike.cueAngle = query.real(6);
        m.strike.spinRadius = query.real(7);
        m.strike.spinAngle = query.real(8);
        m.strike.cueBall = {query.real(9), query.real(10)};
        m.strike.maxSpin = query.real(11);
        m.guideline = query.integer32(12);
        m.foul = query.integer32(13);
        m.pocketed = decodeList(query.text(14));
        m.start = decodeLayout(query.text(15));
        m.seq = query.integer(16);
        list.push_back(std::move(m));
    }
    return list;
}

// The change number of the user's latest move in the match. MAX over no rows yields NULL, which
// COALESCE turns into 0 for a player who has not moved.
long long MatchStore::lastMoveSeqOf(long long matchId, long long userId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT COALESCE(MAX(seq), 0) FROM moves WHERE match_id = ? AND user_id = ?");
    query.bind(1, matchId).bind(2, userId);
    return query.step() ? query.integer(0) : 0;
}

// Counts the moves of each side, leaving out those stored with the foul code `notPlayedFoul`,
// which the caller uses to mark turns without a shot.
std::array<int, 2> MatchStore::shotsPlayed(const MatchRecord& match, int notPlayedFoul) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT user_id, COUNT(*) FROM moves WHERE match_id = ? AND foul != ? GROUP BY user_id");
    query.bind(1, match.id).bind(2, notPlayedFoul);
    // Starts at zero because GROUP BY returns no row for a player without a counted move.
    std::array<int, 2> shots{0, 0};
    while (query.step()) {
        const long long user = query.integer(0);
        // Checked before sideOf, whose result is used as an array index and has a meaning just for
        // the match's two players.
        if (match.hasPlayer(user)) shots[static_cast<size_t>(match.sideOf(user))] = static_cast<int>(query.integer(1));
    }
    return shots;
}

// How many matches of this pair were paid on the given day. The pair is kept as lower and higher
// id, so asking for 9 and 4 finds the same rows as 4 and 9. `day` must be numbered the way
// recordReward was given it.
int MatchStore::rewardedMatches(long long userId, long long otherId, long long day) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT COUNT(*) FROM match_rewards WHERE low_id = ? AND high_id = ? AND day = ?");
    query.bind(1, std::min(userId, otherId)).bind(2, std::max(userId, otherId)).bind(3, day);
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

// Notes that the match was paid. The match id is the key and a repeat is ignored, so a second call
// neither counts the match twice nor moves it to another day.
void MatchStore::recordReward(const MatchRecord& match, long long day) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT OR IGNORE INTO match_rewards (match_id, low_id, high_id, day) VALUES (?, ?, ?, ?)");
    insert.bind(1, match.id).bind(2, std::min(match.players[0], match.players[1]));
    insert.bind(3, std::max(match.players[0], match.players[1])).bind(4, day).run();
}

// One amount per player and match: a repeat is ignored and the first amount stays.
void MatchStore::recordFriendCredits(long long matchId, long long userId, int amount) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT OR IGNORE INTO friend_credits (match_id, user_id, amount) VALUES (?, ?, ?)");
    insert.bind(1, matchId).bind(2, userId).bind(3, amount).run();
}

// The friend coins recorded for this player in this match, 0 when there are none.
int MatchStore::friendCredits(long long matchId, long long userId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT amount FROM friend_credits WHERE match_id = ? AND user_id = ?");
    query.bind(1, matchId).bind(2, userId);
    return query.step() ? query.integer32(0) : 0;
}

// Counts over the user's paid matches that have a winner; a winner of -1 stands for none and is
// left out. Each comparison in a SUM is 1 or 0, so the sum counts the rows where it holds, and
// IFNULL covers SUM's NULL when there are no rows. Three such matches, two of them won and one of
// those last changed before `wonSince`, give 3, 2 and 1.
MatchStore::RewardedCounts MatchStore::rewardedCounts(long long userId, long long wonSince) {
    Database::Lease db = database_.reader();
    Statement query(db,
                    "SELECT COUNT(*), IFNULL(SUM(m.winner = ?1), 0), IFNULL(SUM(m.winner = ?1 AND m.changed_at >= ?2), 0) "
                    "FROM match_rewards r JOIN matches m ON m.id = r.match_id "
                    "WHERE (r.low_id = ?1 OR r.high_id = ?1) AND m.winner != -1");
    query.bind(1, userId).bind(2, wonSince);
    RewardedCounts counts;
    if (query.step()) {
        counts.finished = query.integer32(0);
        counts.won = query.integer32(1);
        counts.wonSince = query.integer32(2);
    }
    return counts;
}

// What the bank holds for the user. Reading writes nothing: a player without a row is given the
// starting amounts on every call until saveBalances stores one.
Balances MatchStore::balances(long long userId) {
    Database::Lease db = database_.reader();
    Statement query(db,
                    "SELECT coins, friend_coins, gems, boost_extended, boost_two_ball, boost_rebound, xp, streak, "
                    "moves_played, balls_potted FROM bank WHERE user_id = ?");
    query.bind(1, userId);
    Balances b;
    if (!query.step()) {
        b.credits = STARTING_CREDITS;
        b.boosts = STARTING_BOOSTS;
        return b;
    }
    b.credits = {query.integer32(0), query.integer32(1), query.integer32(2)};
    b.boosts = {query.integer32(3), query.integer32(4), query.integer32(5)};
    b.xp = query.integer32(6);
    b.streak = query.integer32(7);
    b.movesPlayed = query.integer32(8);
    b.ballsPotted = query.integer32(9);
    return b;
}

// Replaces the whole row, so `b` must be complete. Read it with balances and save it within one
// transaction, or a change stored in between is overwritten with the old amounts.
void MatchStore::saveBalances(long long userId, const Balances& b) {
    Database::Lease db = database_.writer();
    Statement upsert(db,
                     "INSERT OR REPLACE INTO bank (user_id, coins, friend_coins, gems, boost_extended, boost_two_ball, "
                     "boost_rebound, xp, streak, moves_played, balls_potted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    upsert.bind(1, userId).bind(2, b.credits[0]).bind(3, b.credits[1]).bind(4, b.credits[2]);
    upsert.bind(5, b.boosts[0]).bind(6, b.boosts[1]).bind(7, b.boosts[2]).bind(8, b.xp).bind(9, b.streak);
    upsert.bind(10, b.movesPlayed).bind(11, b.ballsPotted);
    upsert.run();
}

// Returns the user's stored values in position order, making new ones with `generate` until there
// are at least `count`. Values once stored come back the same on later calls, until
// takeRandomValue uses them up.
std::vector<float> MatchStore::randomValues(long long userId, int count, const std::function<float()>& generate) {
    std::vector<float> values;
    // Nearly every answer finds the values all there: read without the write lock, which a shot's
    // answer would otherwise wait for behind every other change.
    {
        Database::Lease db = database_.reader();
        Statement query(db, "SELECT value FROM random_values WHERE user_id = ? ORDER BY position");
        query.bind(1, userId);
        while (query.step()) values.push_back(static_cast<float>(query.real(0)));
    }
    // May be more than `count`; nothing is cut off.
    if (static_cast<int>(values.size()) >= count) return values;
    // Another caller may have added or taken values since the first read, so it is dropped and the
    // list read again within the transaction. Keeping it would put the same values into the answer
    // twice.
    values.clear();
    transaction([&] {
        Database::Lease db = database_.writer();
        long long last = 0;
        {
            Statement query(db, "SELECT position, value FROM random_values WHERE user_id = ? ORDER BY position");
            query.bind(1, userId);
            while (query.step()) {
                last = query.integer(0);
                values.push_back(static_cast<float>(query.real(1)));
            }
        }
        while (static_cast<int>(values.size()) < count) {
            float value = generate();
            Statement insert(db, "INSERT INTO random_values (user_id, position, value) VALUES (?, ?, ?)");
            // New positions go on after the highest one stored, since takeRandomValue removes from
            // the front. With positions 4 and 5 left and a count of 4, the new values get 6 and 7;
            // with none left, numbering starts at 1 again.
            insert.bind(1, userId).bind(2, ++last).bind(3, static_cast<double>(value)).run();
            values.push_back(value);
        }
    });
    return values;
}

// Removes the user's first value and returns it, or 0 when none is stored. Reading and deleting
// share a transaction so that two calls cannot be given the same value. The next randomValues call
// fills the gap at the end.
float MatchStore::takeRandomValue(long long userId) {
    float value = 0;
    transaction([&] {
        Database::Lease db = database_.writer();
        long long position = 0;
        {
            Statement query(db,
                            "SELECT position, value FROM random_values WHERE user_id = ? ORDER BY position LIMIT 1");
            query.bind(1, userId);
            // Leaves the work function alone, not the method: the transaction ends with nothing
            // changed.
            if (!query.step()) return;
            position = query.integer(0);
            value = static_cast<float>(query.real(1));
        }
        Statement remove(db, "DELETE FROM random_values WHERE user_id = ? AND position = ?");
        remove.bind(1, userId).bind(2, position).run();
    });
    return value;
}

// Stores how the user holds the other; the opposite direction is a row of its own and stays
// untouched. A new type replaces the old one, so a player cannot be favourite and muted at once.
void MatchStore::setRelationship(long long userId, long long otherId, int type) {
    Database::Lease db = database_.writer();
    // Type 0 is kept as the absence of a row, which relationship reads back as 0.
    if (type == 0) {
        Statement remove(db, "DELETE FROM relationships WHERE user_id = ? AND other_id = ?");
        remove.bind(1, userId).bind(2, otherId).run();
        return;
    }
    Statement upsert(db, "INSERT OR REPLACE INTO relationships (user_id, other_id, type) VALUES (?, ?, ?)");
    upsert.bind(1, userId).bind(2, otherId).bind(3, type).run();
}

int MatchStore::relationship(long long userId, long long otherId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT type FROM relationships WHERE user_id = ? AND other_id = ?");
    query.bind(1, userId).bind(2, otherId);
    return query.step() ? query.integer32(0) : 0;
}

// Ids of all the players this user holds in the given way, in id order.
std::vector<long long> MatchStore::relationships(long long userId, int type) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT other_id FROM relationships WHERE user_id = ? AND type = ? ORDER BY other_id");
    query.bind(1, userId).bind(2, type);
    std::vector<long long> ids;
    while (query.step()) ids.push_back(query.integer(0));
    return ids;
}

std::vector<long long> MatchStore::favourites(long long userId) {
    return relationships(userId, 1);
}

// Takes the longest-waiting other player out of the queue and returns him, or leaves the user
// waiting and returns nothing. Finding and removing share one transaction, so two callers cannot
// both be given the same partner. Creating the match is left to the caller.
std::optional<long long> MatchStore::pairOrQueue(long long userId) {
    std::optional<long long> partner;
    transaction([&] {
        Database::Lease db = database_.writer();
        {
            Statement query(db, "SELECT user_id FROM match_queue WHERE user_id != ? ORDER BY since, user_id LIMIT 1");
            query.bind(1, userId);
            if (query.step()) partner = query.integer(0);
        }
        if (partner) {
            // The user may be waiting from an earlier call; his own place goes too, or a later
            // caller would be paired with him again.
            Statement remove(db, "DELETE FROM match_queue WHERE user_id IN (?, ?)");
            remove.bind(1, *partner).bind(2, userId).run();
        } else {
            // A user already waiting keeps his first time, so asking again does not cost him his
            // place.
            Statement insert(db, "INSERT OR IGNORE INTO match_queue (user_id, since) VALUES (?, ?)");
            insert.bind(1, userId).bind(2, now()).run();
        }
    });
    return partner;
}

bool MatchStore::isQueued(long long userId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT 1 FROM match_queue WHERE user_id = ?");
    query.bind(1, userId);
    return query.step();
}

bool MatchStore::ownsCue(long long userId, int cueId) {
    if (cueId == DEFAULT_CUE) return true;
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT 1 FROM owned_cues WHERE user_id = ? AND cue_id = ?");
    query.bind(1, userId).bind(2, cueId);
    return query.step();
}

// Granting a cue the user already has changes nothing.
void MatchStore::grantCue(long long userId, int cueId) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT OR IGNORE INTO owned_cues (user_id, cue_id) VALUES (?, ?)");
    insert.bind(1, userId).bind(2, cueId).run();
}

// Unlike cues, no avatar is owned without a row here.
bool MatchStore::ownsAvatar(long long userId, int avatarId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT 1 FROM owned_avatars WHERE user_id = ? AND avatar_id = ?");
    query.bind(1, userId).bind(2, avatarId);
    return query.step();
}

void MatchStore::grantAvatar(long long userId, int avatarId) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT OR IGNORE INTO owned_avatars (user_id, avatar_id) VALUES (?, ?)");
    insert.bind(1, userId).bind(2, avatarId).run();
}

// A user without a row gets the defaults of Profile; nothing is stored by asking.
Profile MatchStore::profile(long long userId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT avatar_id, equipped_cue, division_id FROM profiles WHERE user_id = ?");
    query.bind(1, userId);
    Profile p;
    if (query.step()) {
        p.avatarId = query.integer32(0);
        p.equippedCue = query.integer32(1);
        p.divisionId = query.integer32(2);
    }
    return p;
}

// Changes the given balances alone; the caller has to store them with saveBalances.
void gainExperience(Balances& balances, int xp) {
    // The level-up dialog shows the reward with a coin.
    balances.credits[0] += pool::Levels::rewardBetween(balances.xp, balances.xp + xp);
    // Added after the reward, which is worked out from the old total: 20 points on top of 90 must
    // ask for the reward between 90 and 110.
    balances.xp += xp;
}

// A player below the league's opening experience has no division, whatever his profile says;
// exactly that amount is enough.
int MatchStore::leagueDivision(long long userId) {
    return balances(userId).xp >= LEAGUE_OPENING_XP ? profile(userId).divisionId : NO_DIVISION;
}

// Writes all the fields, so start from what profile returned and change the ones wanted; anything
// left at its default replaces the stored value.
void MatchStore::saveProfile(long long userId, const Profile& p) {
    Database::Lease db = database_.writer();
    Statement upsert(db,
                     "INSERT OR REPLACE INTO profiles (user_id, avatar_id, equipped_cue, division_id) VALUES (?, ?, ?, ?)");
    upsert.bind(1, userId).bind(2, p.avatarId).bind(3, p.equippedCue).bind(4, p.divisionId).run();
}

// Stores the match's current live turn, one row per match. An existing row gives way only to the
// same or a later move number: a late save for move 5 leaves a stored move 6 alone, while a second
// save for move 6 can still correct its clocks. The refused save is not reported to the caller.
void MatchStore::saveLiveTurn(long long matchId, const LiveTurnRecord& turn) {
    Database::Lease db = database_.writer();
    Statement upsert(db,
                     "INSERT INTO live_turns (match_id, move_num, mover, started_at_ms, clock1_ms, clock2_ms) "
                     "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (match_id) DO UPDATE SET move_num = excluded.move_num, "
                     "mover = excluded.mover, started_at_ms = excluded.started_at_ms, clock1_ms = excluded.clock1_ms, "
                     "clock2_ms = excluded.clock2_ms WHERE excluded.move_num >= live_turns.move_num");
    upsert.bind(1, matchId)
        .bind(2, turn.moveNum)
        .bind(3, turn.mover)
        .bind(4, turn.startedAtMs)
        .bind(5, turn.clockMs[0])
        .bind(6, turn.clockMs[1])
        .run();
}

// The turn last stored for the match, or nothing when it has none. The clocks are in milliseconds,
// index 0 from clock1_ms.
std::optional<LiveTurnRecord> MatchStore::liveTurn(long long matchId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT move_num, mover, started_at_ms, clock1_ms, clock2_ms FROM live_turns WHERE match_id = ?");
    query.bind(1, matchId);
    if (!query.step()) return std::nullopt;
    LiveTurnRecord turn;
    turn.moveNum = query.integer32(0);
    turn.mover = query.integer(1);
    turn.startedAtMs = query.integer(2);
    turn.clockMs = {query.integer(3), query.integer(4)};
    return turn;
}

// Forgets the turn. With the row gone, saveLiveTurn has no move number to compare with and accepts
// any.
void MatchStore::deleteLiveTurn(long long matchId) {
    Database::Lease db = database_.writer();
    Statement remove(db, "DELETE FROM live_turns WHERE match_id = ?");
    remove.bind(1, matchId).run();
}

// Nothing for a name not stored yet, which lets callers tell it from a stored 0.
std::optional<long long> MatchStore::setting(const std::string& name) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT value FROM server_settings WHERE name = ?");
    query.bind(1, name);
    if (!query.step()) return std::nullopt;
    return query.integer(0);
}

void MatchStore::saveSetting(const std::string& name, long long value) {
    Database::Lease db = database_.writer();
    Statement upsert(db, "INSERT OR REPLACE INTO server_settings (name, value) VALUES (?, ?)");
    upsert.bind(1, name).bind(2, value).run();
}

}  // namespace server
