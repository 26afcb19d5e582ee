/*
 * Keeps competitions, their entries, runs and watched videos in SQLite, and ranks entrants with
 * the lowest score first. A run is inserted, updated shot by shot and then finished, which folds
 * its score into the owner's entry. Saving an entry also logs a changed best, and the in-memory
 * rankings catch up from that log when they are next read. Standings and pages of ranks come from
 * those rankings, or straight from SQL when the caller is inside a transaction. Steps that touch
 * several tables share one transaction, so an entry, its run and the log agree.
 */
#include "server/CompetitionStore.h"

#include <sqlite3.h>

#include "server/MatchStore.h"
#include "server/SqliteStatement.h"

namespace server {

namespace {

// Optional values are stored as a flag and a number: best counts only when has_best is 1, and
// score only when finished is 1, because 0 fills the unused column. A run_id of 0 in an entry
// means no open run. The ids of competition_best_changes give the order in which the rankings
// replay it, and the index on best and user_id matches the order of the SQL ranking.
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
CREATE TABLE IF NOT EXISTS competition_best_changes (
    id INTEGER PRIMARY KEY,
    competition_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    has_best INTEGER NOT NULL,
    best INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS competition_best_changes_by_event ON competition_best_changes(competition_id, id);
CREATE INDEX IF NOT EXISTS competition_entries_by_user ON competition_entries(user_id, claimed);
CREATE INDEX IF NOT EXISTS competition_entries_by_best ON competition_entries(competition_id, has_best, best, user_id);
CREATE TABLE IF NOT EXISTS competition_videos (
    transaction_id TEXT PRIMARY KEY,
    competition_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    network TEXT NOT NULL,
    completed_at INTEGER NOT NULL,
    used INTEGER NOT NULL
);
)sql";

// Reads columns by position, so every query passed here must select id, kind, starts_at and
// ends_at in that order.
Competition competitionOf(const Statement& row) {
    return {row.integer(0), row.integer32(1), row.integer(2), row.integer(3)};
}

}  // namespace

CompetitionStore::CompetitionStore(Database& database) : database_(database) {
    database_.transaction([&] {
        database_.execute(SCHEMA);
        // A file from before the shots' table time was kept gets the column; its runs count none.
        bool hasSimulated = false;
        {
            // The inner block ends the statement and its lease before the table is altered.
            Database::Lease db = database_.writer();
            Statement columns(db, "SELECT name FROM pragma_table_info('competition_run_stats')");
            while (columns.step()) hasSimulated = hasSimulated || columns.text(0) == "simulated_ms";
        }
        // SQLite refuses to add a column that already exists, so the check lets the constructor
        // run on every start. The default is needed because a NOT NULL column cannot be added
        // without one.
        if (!hasSimulated)
            database_.execute("ALTER TABLE competition_run_stats ADD COLUMN simulated_ms INTEGER NOT NULL DEFAULT 0");
    });
}

long long CompetitionStore::addCompetition(int kind, long long startsAt, long long endsAt) {
    Database::Lease db = database_.writer();
    Statement insert(db, "INSERT INTO competitions (kind, starts_at, ends_at) VALUES (?, ?, ?)");
    insert.bind(1, kind).bind(2, startsAt).bind(3, endsAt);
    insert.run();
    // The last row id belongs to the connection, so it is read under the same lease as the insert.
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

// Newest means the highest id, not the latest start, so the result may already have ended or not
// yet have begun.
std::optional<Competition> CompetitionStore::latestOfKind(int kind) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT id, kind, starts_at, ends_at FROM competitions WHERE kind = ? ORDER BY id DESC LIMIT 1");
    find.bind(1, kind);
    if (!find.step())
        return std::nullopt;
    return competitionOf(find);
}

// Lists the events this user entered and has not claimed, earliest end first. An event whose
// ends_at equals now already counts as ended, and an entry without a best is listed too.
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
    // MIN lets the end move only earlier: with ends_at 500, a now of 300 gives 300, while a now of
    // 800 leaves 500.
    Statement update(db, "UPDATE competitions SET ends_at = MIN(ends_at, ?) WHERE id = ?");
    update.bind(1, now).bind(2, id);
    update.run();
    // SQLite counts a matched row even if its value stays the same, so true means the competition
    // exists, not that its end moved.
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
    // Without this check the filler 0 of an entry with no score would read as a real best, and an
    // unbeatable one if scores are not negative.
    if (find.integer(2) != 0)
        entry.best = find.integer32(3);
    return entry;
}

// Writes the whole row, so callers must pass every field as it should stand, not just the changed
// ones. The row and its log line share a transaction; a best saved without its log line would
// never reach a ranking already in memory.
void CompetitionStore::saveEntry(const CompetitionEntry& entry) {
    database_.transaction([&] {
        // Must be read before the replace below, which overwrites the old best.
        const std::optional<CompetitionEntry> before = this->entry(entry.competitionId, entry.userId);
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
        // Entering, claiming or dropping a run leaves the best alone and logs nothing. A first
        // best of 12 differs from no best and is logged, as is a later change from 12 to 10.
        if ((before ? before->best : std::nullopt) == entry.best)
            return;
        Statement log(db,
                      "INSERT INTO competition_best_changes (competition_id, user_id, has_best, best) VALUES (?, ?, ?, ?)");
        log.bind(1, entry.competitionId).bind(2, entry.userId).bind(3, entry.best ? 1 : 0).bind(4, entry.best.value_or(0));
        log.run();
    });
}

// Brings the event's ranking up to date and hands it to read. Returns false without calling read
// when the connection is inside a transaction, so callers need their own SQL path. The mutex is
// held while read runs, so read must not call back into this method.
bool CompetitionStore::withRanking(long long competitionId,
                                   const std::function<void(const CompetitionRanking&)>& read) {
    std::lock_guard<std::mutex> lock(rankingsMutex_);
    Database::Lease db = database_.reader();
    // Inside a transaction the connection sees changes that may yet be undone: the counted
    // ranking never takes them in.
    if (!sqlite3_get_autocommit(db))
        return false;
    // The first request for an event creates an empty slot here, which the next block fills.
    std::unique_ptr<Kept>& kept = rankings_[competitionId];
    if (!kept) {
        // The log's end first, then the entries: a change committed in between is in both, and
        // taking it again from the log sets the same best.
        kept = std::make_unique<Kept>();
        // An event with no logged change gives 0, so the replay below starts from the first log
        // line.
        Statement last(db, "SELECT IFNULL(MAX(id), 0) FROM competition_best_changes WHERE competition_id = ?");
        last.bind(1, competitionId);
        last.step();
        kept->appliedUpTo = last.integer(0);
        Statement all(db, "SELECT user_id, best FROM competition_entries WHERE competition_id = ? AND has_best = 1");
        all.bind(1, competitionId);
        while (all.step()) kept->ranking.set(all.integer(0), all.integer32(1));
    }
    // Id order matters when a user appears twice: with a best of 30 logged first and 25 after it,
    // the replay has to end on 25.
    Statement changes(db,
                      "SELECT id, user_id, has_best, best FROM competition_best_changes WHERE competition_id = ? AND "
                      "id > ? ORDER BY id");
    changes.bind(1, competitionId).bind(2, kept->appliedUpTo);
    while (changes.step()) {
        // An empty optional stands for an entry that no longer has a best; passing the stored 0
        // would rank it as a real score.
        kept->ranking.set(changes.integer(1),
                          changes.integer(2) != 0 ? std::optional<int>(changes.integer32(3)) : std::nullopt);
        // Moves on with each line applied, so the next call reads only what was logged since.
        kept->appliedUpTo = changes.integer(0);
    }
    read(kept->ranking);
    return true;
}

std::optional<RankedEntrant> CompetitionStore::standing(long long competitionId, long long userId) {
    std::optional<RankedEntrant> found;
    if (withRanking(competitionId, [&](const CompetitionRanking& r) { found = r.standing(userId); }))
        return found;
    const std::optional<CompetitionEntry> own = entry(competitionId, userId);
    if (!own || !own->best)
        return std::nullopt;
    // Inside a transaction the rank is counted from the table: entrants with a lower best, or the
    // same best and a lower user id, are ahead. For user 7 with best 40, the rows (38, user 9),
    // (40, user 3) and (40, user 12) put two ahead, so the rank is 3.
    Database::Lease db = database_.reader();
    Statement ahead(db,
                    "SELECT COUNT(*) FROM competition_entries WHERE competition_id = ? AND has_best = 1 AND "
                    "(best < ? OR (best = ? AND user_id < ?))");
    ahead.bind(1, competitionId).bind(2, *own->best).bind(3, *own->best).bind(4, userId);
    ahead.step();
    return RankedEntrant{userId, *own->best, ahead.integer(0) + 1};
}

// Ranks start at 1 and both ends are included.
std::vector<RankedEntrant> CompetitionStore::rankRange(long long competitionId, long long top, long long bottom) {
    std::vector<RankedEntrant> rows;
    if (withRanking(competitionId, [&](const CompetitionRanking& r) { rows = r.range(top, bottom); }))
        return rows;
    // SQLite takes a negative LIMIT as no limit, so a reversed range such as 5 to 3, which gives
    // -1, would return all the remaining rows.
    if (top < 1 || bottom < top)
        return rows;
    Database::Lease db = database_.reader();
    Statement page(db,
                   "SELECT user_id, best FROM competition_entries WHERE competition_id = ? AND has_best = 1 "
                   "ORDER BY best, user_id LIMIT ? OFFSET ?");
    // Ranks 11 to 20 become LIMIT 10 OFFSET 10.
    page.bind(1, competitionId).bind(2, bottom - top + 1).bind(3, top - 1);
    for (long long rank = top; page.step(); ++rank) rows.push_back({page.integer(0), page.integer32(1), rank});
    return rows;
}

// Stores the run and returns its new id. The owner's entry is not touched, so the caller has to
// save the id there for the run to count as the open one.
long long CompetitionStore::insertRun(const CompetitionRun& run) {
    Database::Lease db = database_.writer();
    // The first run takes the first id of the runs' own range.
    Statement next(db, "SELECT MAX(?, IFNULL(MAX(id), 0)) + 1 FROM competition_runs");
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
    // An unfinished run keeps an empty score, which abandonRun relies on to tell open runs from
    // finished ones.
    if (find.integer(5) != 0)
        run.score = find.integer32(6);
    return run;
}

CompetitionRunStats CompetitionStore::runStats(long long runId) {
    Database::Lease db = database_.reader();
    Statement find(db,
                   "SELECT shots, pocketed, potting_shots, last_shot_at_ms, simulated_ms FROM competition_run_stats "
                   "WHERE run_id = ?");
    find.bind(1, runId);
    // A run gets its stats row with its first saved shot, so until then the defaults are returned.
    if (!find.step())
        return {};
    return {find.integer32(0), find.integer32(1), find.integer32(2), find.integer(3), find.integer(4)};
}

// Saves the table after a shot together with the counts, so the two cannot come from different
// shots. The stats replace the earlier row and must therefore be running totals, not the figures
// of one shot.
void CompetitionStore::saveRunShot(long long runId, const BallLayout& balls, int state,
                                   const CompetitionRunStats& stats) {
    database_.transaction([&] {
        Database::Lease db = database_.writer();
        Statement update(db, "UPDATE competition_runs SET balls = ?, state = ? WHERE id = ?");
        update.bind(1, MatchStore::encodeLayout(balls)).bind(2, state).bind(3, runId);
        update.run();
        Statement save(db,
                       "INSERT OR REPLACE INTO competition_run_stats (run_id, shots, pocketed, potting_shots, "
                       "last_shot_at_ms, simulated_ms) VALUES (?, ?, ?, ?, ?, ?)");
        save.bind(1, runId)
            .bind(2, stats.shots)
            .bind(3, stats.pocketed)
            .bind(4, stats.pottingShots)
            .bind(5, stats.lastShotAtMs)
            .bind(6, stats.simulatedMs);
        save.run();
    });
}

// Detaches an open run from its owner's entry, leaving the run's own row as it is. Returns false
// if the run is unknown, already finished or no longer the entry's current one.
bool CompetitionStore::abandonRun(long long runId) {
    bool abandoned = false;
    database_.transaction([&] {
        const std::optional<CompetitionRun> given = run(runId);
        if (!given || given->score)
            return;
        // The new variable hides the method of the same name, hence this->.
        std::optional<CompetitionEntry> entry = this->entry(given->competitionId, given->userId);
        // If the entry has moved on to run 8, abandoning run 6 must not clear run 8.
        if (!entry || entry->runId != runId)
            return;
        entry->runId = 0;
        // saveEntry opens its own transaction within this one, so Database::transaction has to
        // accept nested calls.
        saveEntry(*entry);
        abandoned = true;
    });
    return abandoned;
}

// Records the score on the run, then updates the owner's entry in the same transaction. An unknown
// run changes nothing.
void CompetitionStore::finishRun(long long runId, int score) {
    database_.transaction([&] {
        const std::optional<CompetitionRun> finished = run(runId);
        if (!finished)
            return;
        {
            Database::Lease db = database_.writer();
            Statement update(db, "UPDATE competition_runs SET finished = 1, score = ? WHERE id = ?");
            update.bind(1, score).bind(2, runId);
            update.run();
        }
        // If the owner has no entry row, one is built with a single entry and no open run, so the
        // score still has a place to go.
        CompetitionEntry entry =
            this->entry(finished->competitionId, finished->userId)
                .value_or(CompetitionEntry{finished->competitionId, finished->userId, 1, 0, std::nullopt, false});
        // Lower is better: against a best of 30, a score of 28 replaces it, while 30 or 33 leaves
        // it and so logs no change.
        if (!entry.best || score < *entry.best)
            entry.best = score;
        // Cleared only when it still names this run, so finishing an older run does not close a
        // newer one.
        if (entry.runId == runId)
            entry.runId = 0;
        saveEntry(entry);
    });
}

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
    // An ignored duplicate changes no row, so true is returned only for the first report of a
    // transaction id.
    return sqlite3_changes(db) > 0;
}

// Spends a watched video once, for the user and competition it was recorded for. The test for used
// = 0 and the marking are one UPDATE, so two calls with the same id cannot both get true.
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
