/*
 * Keeps timed events, their entries, runs, run counts and watched videos in SQLite tables. Reads
 * take a reader lease and writes a writer lease, and each statement is built on the lease of its
 * own block. An entry points at its run in progress through run_id, so finishing or giving up a
 * run touches two records; those methods read both and save inside one transaction. Entries are
 * saved as whole rows, so a change starts from the row that entry() returned. A lower score is the
 * better one throughout.
 */
#include "server/CompetitionStore.h"

#include "server/MatchStore.h"
#include "server/SqliteStatement.h"

namespace server {

namespace {

// Every column is NOT NULL, so an optional value takes two columns: has_best guards best, and
// finished guards score. IF NOT EXISTS lets this run at each start, but it leaves an existing
// table as it is, so a column added here does not reach a database that already has the table.
const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS competitions (
    id INTEGER PRIMARY KEY,
    kind INTEGER NOT NULL,
    starts_at INTEGER NOT NULL,
    ends_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS competition_entries (
    competition_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    run_id INTEGER NOT NULL,
    has_best INTEGER NOT NULL,
    best INTEGER NOT NULL,
    claimed INTEGER NOT NULL,
    PRIMARY KEY (competition_id, user_id)
);
CREATE TABLE IF NOT EXISTS competition_runs (
    id INTEGER PRIMARY KEY,
    competition_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    state INTEGER NOT NULL,
    balls TEXT NOT NULL,
    started_at_ms INTEGER NOT NULL,
    finished INTEGER NOT NULL,
    score INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS competition_run_stats (
    run_id INTEGER PRIMARY KEY,
    shots INTEGER NOT NULL,
    pocketed INTEGER NOT NULL,
    potting_shots INTEGER NOT NULL,
    last_shot_at_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS competition_videos (
    transaction_id TEXT PRIMARY KEY,
    competition_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    network TEXT NOT NULL,
    completed_at INTEGER NOT NULL,
    used INTEGER NOT NULL
);
)sql";

// Reads by position: a query passed here must select id, kind, starts_at, ends_at in that order.
Competition competitionOf(const Statement& row) {
    return {row.integer(0), row.integer32(1), row.integer(2), row.integer(3)};
}

}  // namespace

CompetitionStore::CompetitionStore(Database& database) : database_(database) {
    database_.execute(SCHEMA);
}

long long CompetitionStore::addCompetition(int kind, long long startsAt, long long endsAt) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT INTO competitions (kind, starts_at, ends_at) VALUES (?, ?, ?)");
    insert.bind(1, kind).bind(2, startsAt).bind(3, endsAt);
    insert.run();
    // SQLite keeps the last row id per connection, so it is read under the same lease as the
    // insert.
    return sqlite3_last_insert_rowid(db);
}

std::optional<Competition> CompetitionStore::competition(long long id) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT id, kind, starts_at, ends_at FROM competitions WHERE id = ?");
    find.bind(1, id);
    if (!find.step())
        return std::nullopt;
    return competitionOf(find);
}

std::optional<Competition> CompetitionStore::latestOfKind(int kind) {
    Database::Lease db = database_.reader();
    // Latest means the highest id, not the latest start: an event added later wins even if it
    // begins earlier.
    Statement find(db, "SELECT id, kind, starts_at, ends_at FROM competitions WHERE kind = ? ORDER BY id DESC LIMIT 1");
    find.bind(1, kind);
    if (!find.step())
        return std::nullopt;
    return competitionOf(find);
}

// An event ending exactly at `now` counts as ended. An entry without any finished run is listed
// too, since best is not looked at.
std::vector<Competition> CompetitionStore::unclaimed(long long userId, long long now) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT c.id, c.kind, c.starts_at, c.ends_at FROM competitions c JOIN competition_entries e "
                   "ON e.competition_id = c.id WHERE e.user_id = ? AND e.claimed = 0 AND c.ends_at <= ? "
                   "ORDER BY c.ends_at, c.id");
    find.bind(1, userId).bind(2, now);
    std::vector<Competition> ended;
    while (find.step()) ended.push_back(competitionOf(find));
    return ended;
}

bool CompetitionStore::endNow(long long id, long long now) {
    Database::Lease db = database_.writer();
    // MIN keeps the end of an event that is already over: with `now` 800, an end of 900 becomes
    // 800 and an end of 500 stays 500.
    Statement update(db, "UPDATE competitions SET ends_at = MIN(ends_at, ?) WHERE id = ?");
    update.bind(1, now).bind(2, id);
    update.run();
    // SQLite counts the rows the WHERE matched, even if the value stayed the same, so an event
    // that had already ended still gives true.
    return sqlite3_changes(db) > 0;
}

std::optional<CompetitionEntry> CompetitionStore::entry(long long competitionId, long long userId) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT entries, run_id, has_best, best, claimed FROM competition_entries "
                   "WHERE competition_id = ? AND user_id = ?");
    find.bind(1, competitionId).bind(2, userId);
    if (!find.step())
        return std::nullopt;
    CompetitionEntry entry{competitionId, userId, find.integer32(0), find.integer(1), std::nullopt, find.integer(4) != 0};
    // The flag decides, not the number: best is stored as 0 when there is none, and 0 could also
    // be a real score.
    if (find.integer(2) != 0)
        entry.best = find.integer32(3);
    return entry;
}

// Replaces the whole row for this event and user, so every field must be filled in, not just the
// changed one. A caller that reads, changes and saves needs a transaction around the three steps,
// as finishRun and abandonRun have.
void CompetitionStore::saveEntry(const CompetitionEntry& entry) {
    Database::Lease db = database_.writer();
    Statement save(db,
                   "INSERT OR REPLACE INTO competition_entries "
                   "(competition_id, user_id, entries, run_id, has_best, best, claimed) VALUES (?, ?, ?, ?, ?, ?, ?)");
    save.bind(1, entry.competitionId)
        .bind(2, entry.userId)
        .bind(3, entry.entries)
        .bind(4, entry.runId)
        .bind(5, entry.best ? 1 : 0)
        .bind(6, entry.best.value_or(0))
        .bind(7, entry.claimed ? 1 : 0);
    save.run();
}

std::vector<std::pair<long long, int>> CompetitionStore::ranking(long long competitionId) {
    Database::Lease db = database_.reader();
    // Ascending order puts the lowest score first: user 7 with 90, user 9 with 80 and user 3 with
    // 90 come out as 9, 3, 7.
    Statement find(db,
                   "SELECT user_id, best FROM competition_entries WHERE competition_id = ? AND has_best = 1 "
                   "ORDER BY best, user_id");
    find.bind(1, competitionId);
    std::vector<std::pair<long long, int>> rows;
    while (find.step()) rows.emplace_back(find.integer(0), find.integer32(1));
    return rows;
}

// The id inside `run` is ignored; the one chosen here is returned and must be used from then on.
long long CompetitionStore::insertRun(const CompetitionRun& run) {
    Database::Lease db = database_.writer();
    // The first run takes the first id of the runs' own range.
    Statement next(db, "SELECT MAX(?, IFNULL(MAX(id), 0)) + 1 FROM competition_runs");
    // On an empty table this gives max(100000000, 0) + 1 = 100000001; with 100000005 as the
    // highest id it gives 100000006. An aggregate query without GROUP BY yields one row even then,
    // so the step needs no check.
    next.bind(1, RUN_ID_BASE);
    next.step();
    const long long id = next.integer(0);
    Statement insert(db,
                     "INSERT INTO competition_runs (id, competition_id, user_id, state, balls, started_at_ms, finished, "
                     "score) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, id)
        .bind(2, run.competitionId)
        .bind(3, run.userId)
        .bind(4, run.state)
        .bind(5, MatchStore::encodeLayout(run.balls))
        .bind(6, run.startedAtMs)
        .bind(7, run.score ? 1 : 0)
        .bind(8, run.score.value_or(0));
    insert.run();
    return id;
}

std::optional<CompetitionRun> CompetitionStore::run(long long id) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT competition_id, user_id, state, balls, started_at_ms, finished, score FROM competition_runs "
                   "WHERE id = ?");
    find.bind(1, id);
    if (!find.step())
        return std::nullopt;
    CompetitionRun run{id,           find.integer(0), find.integer(1), find.integer32(2),
                       MatchStore::decodeLayout(find.text(3)), find.integer(4), std::nullopt};
    if (find.integer(5) != 0)
        run.score = find.integer32(6);
    return run;
}

// An unknown run id also gives zeros, so the result does not show that the run exists.
CompetitionRunStats CompetitionStore::runStats(long long runId) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT shots, pocketed, potting_shots, last_shot_at_ms FROM competition_run_stats WHERE run_id = ?");
    find.bind(1, runId);
    if (!find.step())
        return {};
    return {find.integer32(0), find.integer32(1), find.integer32(2), find.integer(3)};
}

// The layout and the counts change in one transaction, so a failure between them cannot leave a
// shot in one table only. `stats` holds the new totals, not the shot's own counts: they overwrite
// the stored row and nothing is added up here.
void CompetitionStore::saveRunShot(long long runId, const BallLayout& balls, int state,
                                   const CompetitionRunStats& stats) {
    database_.transaction([&] {
        Database::Lease db = database_.writer();
        Statement update(db, "UPDATE competition_runs SET balls = ?, state = ? WHERE id = ?");
        update.bind(1, MatchStore::encodeLayout(balls)).bind(2, state).bind(3, runId);
        update.run();
        Statement save(db,
                       "INSERT OR REPLACE INTO competition_run_stats (run_id, shots, pocketed, potting_shots, "
                       "last_shot_at_ms) VALUES (?, ?, ?, ?, ?)");
        save.bind(1, runId).bind(2, stats.shots).bind(3, stats.pocketed).bind(4, stats.pottingShots).bind(5,
                                                                                                    stats.lastShotAtMs);
        save.run();
    });
}

// The run's row stays, still unfinished; only the entry's link to it is cleared. A second call
// therefore returns false, because the entry's runId is 0 by then.
bool CompetitionStore::abandonRun(long long runId) {
    bool abandoned = false;
    database_.transaction([&] {
        const std::optional<CompetitionRun> given = run(runId);
        // The returns in this block leave only the lambda, with `abandoned` still false. A run
        // that has a score is finished and cannot be given up.
        if (!given || given->score)
            return;
        std::optional<CompetitionEntry> entry = this->entry(given->competitionId, given->userId);
        // The entry may have moved on to another run, which must not be cleared in place of this
        // one.
        if (!entry || entry->runId != runId)
            return;
        entry->runId = 0;
        saveEntry(*entry);
        abandoned = true;
    });
    return abandoned;
}

void CompetitionStore::finishRun(long long runId, int score) {
    database_.transaction([&] {
        const std::optional<CompetitionRun> finished = run(runId);
        if (!finished)
            return;
        {
            // The inner block ends the statement and its lease before entry and saveEntry take
            // their own.
            Database::Lease db = database_.writer();
            Statement update(db, "UPDATE competition_runs SET finished = 1, score = ? WHERE id = ?");
            update.bind(1, score).bind(2, runId);
            update.run();
        }
        // Without a stored entry one is made up that counts this run as its single entry, so the
        // score is still kept.
        CompetitionEntry entry =
            this->entry(finished->competitionId, finished->userId)
                .value_or(CompetitionEntry{finished->competitionId, finished->userId, 1, 0, std::nullopt, false});
        // Lower is better: a best of 120 becomes 95 after a score of 95, and stays 120 after a
        // score of 130.
        if (!entry.best || score < *entry.best)
            entry.best = score;
        // Cleared only if it is this run, so that finishing an older run does not drop a newer one
        // in progress.
        if (entry.runId == runId)
            entry.runId = 0;
        saveEntry(entry);
    });
}

// The transaction id is the primary key, so a repeat inserts nothing and changes no row. IGNORE
// rather than REPLACE matters: replacing would set used back to 0 and let a spent completion pay
// for another entry.
bool CompetitionStore::addWatchedVideo(const WatchedVideo& video) {
    Database::Lease db = database_.writer();
    // A completion reported again (the network retries its call) is the same one, never a second.
    Statement insert(db,
                     "INSERT OR IGNORE INTO competition_videos "
                     "(transaction_id, competition_id, user_id, network, completed_at, used) VALUES (?, ?, ?, ?, ?, 0)");
    insert.bind(1, video.transactionId)
        .bind(2, video.competitionId)
        .bind(3, video.userId)
        .bind(4, video.network)
        .bind(5, video.completedAt);
    insert.run();
    return sqlite3_changes(db) > 0;
}

// The check and the mark are one UPDATE, so two calls with the same id cannot both succeed: the
// second finds used = 1 and changes no row. Reading first and updating afterwards would leave a
// gap between them.
bool CompetitionStore::useWatchedVideo(const std::string& transactionId, long long competitionId, long long userId) {
    Database::Lease db = database_.writer();
    Statement update(db,
                     "UPDATE competition_videos SET used = 1 WHERE transaction_id = ? AND competition_id = ? "
                     "AND user_id = ? AND used = 0");
    update.bind(1, transactionId).bind(2, competitionId).bind(3, userId);
    update.run();
    return sqlite3_changes(db) > 0;
}

}  // namespace server
