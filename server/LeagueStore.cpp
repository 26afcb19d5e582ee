/*
 * Keeps league seasons, memberships, final results, last-seen achievement progress and claimed
 * tiers in five SQLite tables reached through one shared Database. The constructor creates or
 * upgrades the tables, so every other method can assume they exist. Each of those methods takes a
 * reader or writer lease, prepares one or two statements on it, binds values by position from 1
 * and copies the rows into plain structs. Running points live on the membership row and ranks are
 * computed from them on demand, while final standings are separate rows written by saveResult.
 * Nothing here decides when a season ends or what a reward is; callers pass those values in.
 */
#include "server/LeagueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include "server/SqliteStatement.h"

namespace server {

namespace {

// The composite primary keys carry rules the methods rely on: a player has one membership, and so
// one division, per season, one result per season and one claim row per achievement. The upserts
// name these keys as conflict targets, so the two must change together. IF NOT EXISTS leaves an
// existing table as it is, so a column added here also needs its own ALTER step in the
// constructor.
const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS league_seasons (
    number INTEGER PRIMARY KEY,
    starts_at INTEGER NOT NULL,
    ends_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS league_members (
    season INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    division_id INTEGER NOT NULL,
    points INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (season, user_id)
);
CREATE TABLE IF NOT EXISTS league_results (
    season INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    division_id INTEGER NOT NULL,
    rank INTEGER NOT NULL,
    points INTEGER NOT NULL,
    reward INTEGER NOT NULL,
    change_type INTEGER NOT NULL,
    PRIMARY KEY (season, user_id)
);
CREATE TABLE IF NOT EXISTS achievement_seen (
    user_id INTEGER PRIMARY KEY,
    progress TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS achievement_claims (
    user_id INTEGER NOT NULL,
    achievement_id INTEGER NOT NULL,
    claimed_tier INTEGER NOT NULL,
    PRIMARY KEY (user_id, achievement_id)
);
)sql";

// Reads by column position, so the SELECT lists in result and results must both keep this order.
SeasonResult resultOf(const Statement& row) {
    SeasonResult r;
    r.season = row.integer32(0);
    r.userId = row.integer(1);
    r.divisionId = row.integer32(2);
    r.rank = row.integer32(3);
    r.points = row.integer32(4);
    r.reward = row.integer32(5);
    r.changeType = row.integer32(6);
    return r;
}

// Expects a query that is already bound, with the id in column 0, and runs it to its end. No rows
// gives an empty list.
std::vector<long long> idsOf(Statement& query) {
    std::vector<long long> ids;
    while (query.step()) ids.push_back(query.integer(0));
    return ids;
}

}  // namespace

LeagueStore::LeagueStore(Database& database) : database_(database) {
    database_.transaction([&] {
        database_.execute(SCHEMA);
        // A file from before the points were kept gets the column; its points are then counted again.
        if (!database_.hasColumn("league_members", "points")) {
            // NOT NULL needs the default here, as SQLite must have a value for the rows already
            // stored.
            database_.execute("ALTER TABLE league_members ADD COLUMN points INTEGER NOT NULL DEFAULT 0");
            // A new file gets the column from SCHEMA and leaves this false; only an older table
            // sets it.
            pointsAdded_ = true;
        }
        // Must come after the column step: on an older table the index would name a column that is
        // not there yet. Its order matches the sort in ranking.
        database_.execute("CREATE INDEX IF NOT EXISTS league_members_by_rank ON league_members(season, division_id, "
                          "points DESC, user_id)");
    });
}

// The latest is the highest number, whatever the start times say.
std::optional<Season> LeagueStore::latestSeason() {
    // Locals are destroyed in reverse order, so the statement goes before the lease it was
    // prepared on. The other methods keep the same order.
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT number, starts_at, ends_at FROM league_seasons ORDER BY number DESC LIMIT 1");
    if (!find.step())
        return std::nullopt;
    return Season{find.integer32(0), find.integer(1), find.integer(2)};
}

std::optional<Season> LeagueStore::season(int number) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT number, starts_at, ends_at FROM league_seasons WHERE number = ?");
    find.bind(1, number);
    if (!find.step())
        return std::nullopt;
    return Season{find.integer32(0), find.integer(1), find.integer(2)};
}

// A number already stored keeps its old times; setSeasonEnd is the way to move an end.
void LeagueStore::addSeason(const Season& season) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT OR IGNORE INTO league_seasons (number, starts_at, ends_at) VALUES (?, ?, ?)");
    insert.bind(1, season.number).bind(2, season.startsAt).bind(3, season.endsAt).run();
}

void LeagueStore::setSeasonEnd(int number, long long endsAt) {
    Database::Lease db = database_.writer();
    Statement update(db, "UPDATE league_seasons SET ends_at = ? WHERE number = ?");
    update.bind(1, endsAt).bind(2, number).run();
}

int LeagueStore::join(int season, long long userId, int divisionId) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT OR IGNORE INTO league_members (season, user_id, division_id) VALUES (?, ?, ?)");
    insert.bind(1, season).bind(2, userId).bind(3, divisionId).run();
    // Reads back what is stored, since the insert may have been ignored: a player already in
    // division 2 who joins with 3 gets 2. The reader lease is taken while the writer lease is
    // still held, so Database has to permit that nesting.
    return divisionOf(season, userId).value_or(divisionId);
}

std::optional<int> LeagueStore::divisionOf(int season, long long userId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT division_id FROM league_members WHERE season = ? AND user_id = ?");
    find.bind(1, season).bind(2, userId);
    if (!find.step())
        return std::nullopt;
    return find.integer32(0);
}

std::vector<long long> LeagueStore::members(int season, int divisionId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT user_id FROM league_members WHERE season = ? AND division_id = ? ORDER BY user_id");
    find.bind(1, season).bind(2, divisionId);
    return idsOf(find);
}

std::vector<long long> LeagueStore::allMembers(int season) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT user_id FROM league_members WHERE season = ? ORDER BY user_id");
    find.bind(1, season);
    return idsOf(find);
}

// For an existing member only the points change and divisionId is ignored. In the update, plain
// points is the stored value and excluded.points the new one: a win and then a loss give 3 + 1 =
// 4.
void LeagueStore::addPoints(int season, long long userId, int divisionId, int points) {
    Database::Lease db = database_.writer();
    Statement upsert(db,
                     "INSERT INTO league_members (season, user_id, division_id, points) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(season, user_id) DO UPDATE SET points = points + excluded.points");
    upsert.bind(1, season).bind(2, userId).bind(3, divisionId).bind(4, points).run();
}

// Replaces the total instead of adding to it, and does nothing for a player who is not a member.
void LeagueStore::setPoints(int season, long long userId, int points) {
    Database::Lease db = database_.writer();
    Statement update(db, "UPDATE league_members SET points = ? WHERE season = ? AND user_id = ?");
    update.bind(1, points).bind(2, season).bind(3, userId).run();
}

int LeagueStore::memberCount(int season, int divisionId) {
    Database::Lease db = database_.reader();
    Statement count(db, "SELECT COUNT(*) FROM league_members WHERE season = ? AND division_id = ?");
    count.bind(1, season).bind(2, divisionId);
    return count.step() ? count.integer32(0) : 0;
}

std::vector<Ranked> LeagueStore::ranking(int season, int divisionId, int offset, int limit) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT user_id, points FROM league_members WHERE season = ? AND division_id = ? "
                   "ORDER BY points DESC, user_id LIMIT ? OFFSET ?");
    // A negative offset counts as 0, here and in the rank below. SQLite takes a negative limit as
    // no limit.
    find.bind(1, season).bind(2, divisionId).bind(3, limit).bind(4, std::max(0, offset));
    std::vector<Ranked> list;
    // The list size is read before the push, so with offset 10 the first row gets rank 10 + 0 + 1
    // = 11.
    while (find.step())
        list.push_back({find.integer(0), find.integer32(1), std::max(0, offset) + static_cast<int>(list.size()) + 1});
    return list;
}

// Rank is one more than the number of members ahead in the same division. With users 5, 8 and 9 on
// 7, 4 and 4 points, user 9 has two ahead and ranks 3. This ordering must stay equal to the one in
// ranking, or the two would disagree.
std::optional<Ranked> LeagueStore::standing(int season, long long userId) {
    Database::Lease db = database_.reader();
    // Ties go to the lower user id, as in the ranking.
    Statement find(db,
                   "SELECT m.points, (SELECT COUNT(*) FROM league_members o WHERE o.season = m.season AND "
                   "o.division_id = m.division_id AND (o.points > m.points OR (o.points = m.points AND "
                   "o.user_id < m.user_id))) FROM league_members m WHERE m.season = ? AND m.user_id = ?");
    find.bind(1, season).bind(2, userId);
    if (!find.step())
        return std::nullopt;
    return Ranked{userId, find.integer32(0), find.integer32(1) + 1};
}

// Saving again for the same season and player replaces the whole row, so a repeated save leaves no
// duplicate.
void LeagueStore::saveResult(const SeasonResult& r) {
    Database::Lease db = database_.writer();
    Statement insert(db,
                     "INSERT OR REPLACE INTO league_results (season, user_id, division_id, rank, points, reward, "
                     "change_type) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, r.season).bind(2, r.userId).bind(3, r.divisionId).bind(4, r.rank).bind(5, r.points);
    insert.bind(6, r.reward).bind(7, r.changeType).run();
}

std::optional<SeasonResult> LeagueStore::result(int season, long long userId) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT season, user_id, division_id, rank, points, reward, change_type FROM league_results "
                   "WHERE season = ? AND user_id = ?");
    find.bind(1, season).bind(2, userId);
    if (!find.step())
        return std::nullopt;
    return resultOf(find);
}

std::vector<SeasonResult> LeagueStore::results(int season, int divisionId) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT season, user_id, division_id, rank, points, reward, change_type FROM league_results "
                   "WHERE season = ? AND division_id = ? ORDER BY rank");
    find.bind(1, season).bind(2, divisionId);
    std::vector<SeasonResult> list;
    while (find.step()) list.push_back(resultOf(find));
    return list;
}

// Gives an empty string when nothing was saved, which looks the same as a saved empty text.
std::string LeagueStore::seenProgress(long long userId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT progress FROM achievement_seen WHERE user_id = ?");
    find.bind(1, userId);
    return find.step() ? find.text(0) : std::string();
}

void LeagueStore::setSeenProgress(long long userId, const std::string& progress) {
    Database::Lease db = database_.writer();
    Statement upsert(db, "INSERT INTO achievement_seen (user_id, progress) VALUES (?, ?) "
                         "ON CONFLICT(user_id) DO UPDATE SET progress = excluded.progress");
    upsert.bind(1, userId).bind(2, progress).run();
}

LeagueRecord LeagueStore::record(long long userId) {
    Database::Lease db = database_.reader();
    LeagueRecord r;
    // Sums membership rows, so a season still running counts too. An aggregate without GROUP BY
    // yields a row even for a player with no memberships: IFNULL turns that sum into 0, and the
    // null maximum leaves topDivision empty. A higher division id counts as better.
    Statement totals(db, "SELECT IFNULL(SUM(points), 0), MAX(division_id) FROM league_members WHERE user_id = ?");
    totals.bind(1, userId);
    if (totals.step()) {
        r.points = totals.integer32(0);
        if (!totals.isNull(1)) r.topDivision = totals.integer32(1);
    }
    if (!r.topDivision) return r;
    // Looks only at results in the top division: rank 2 in division 1 and rank 5 in division 3
    // give position 5. MIN is null when no such result exists, and the position then stays 0.
    Statement best(db, "SELECT MIN(rank) FROM league_results WHERE user_id = ? AND division_id = ?");
    best.bind(1, userId).bind(2, *r.topDivision);
    if (best.step() && !best.isNull(0)) r.topPosition = best.integer32(0);
    return r;
}

// 0 stands for nothing claimed yet.
int LeagueStore::claimedTier(long long userId, int achievementId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT claimed_tier FROM achievement_claims WHERE user_id = ? AND achievement_id = ?");
    find.bind(1, userId).bind(2, achievementId);
    return find.step() ? find.integer32(0) : 0;
}

// Stores the tier as given without comparing it to the old one, so a lower tier also overwrites a
// higher.
void LeagueStore::setClaimedTier(long long userId, int achievementId, int tier) {
    Database::Lease db = database_.writer();
    Statement upsert(db,
                     "INSERT INTO achievement_claims (user_id, achievement_id, claimed_tier) VALUES (?, ?, ?) "
                     "ON CONFLICT(user_id, achievement_id) DO UPDATE SET claimed_tier = excluded.claimed_tier");
    upsert.bind(1, userId).bind(2, achievementId).bind(3, tier).run();
}

}  // namespace server
