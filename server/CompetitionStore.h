#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/CompetitionRanking.h"
#include "server/Database.h"
#include "server/ShotTable.h"

namespace server {

// One timed event: which of the catalogue's kinds it is and its span on the wall clock (seconds).
struct Competition {
    long long id = 0;
    int kind = 0;
    long long startsAt = 0;
    long long endsAt = 0;
};

// A player's part in one event: the entries made (the next fee depends on them), the run in
// progress (0 when none), the best finished run's score (nothing before one) and whether the
// result has been claimed.
struct CompetitionEntry {
    long long competitionId = 0;
    long long userId = 0;
    int entries = 0;
    long long runId = 0;
    std::optional<int> best;
    bool claimed = false;
};

// One run of an event: a match of one player on the event's table. Its id is a match id of a
// range of its own (from RUN_ID_BASE + 1), so that it never meets a match of two players.
struct CompetitionRun {
    long long id = 0;
    long long competitionId = 0;
    long long userId = 0;
    int state = 0;  // mode id x 100 + rule id
    BallLayout balls{};
    long long startedAtMs = 0;
    std::optional<int> score;  // once finished
};

// The counts of a run so far, for its result: shots played, object balls potted, shots that
// potted at least one, when the last shot came in (wall clock, milliseconds) and the table time
// its shots took until their balls rested, summed (milliseconds).
struct CompetitionRunStats {
    int shots = 0;
    int pocketed = 0;
    int pottingShots = 0;
    long long lastShotAtMs = 0;
    long long simulatedMs = 0;
};

// A rewarded video that the ad network reported as watched to its end, for one player's entry into
// one event; used by at most one entry.
struct WatchedVideo {
    std::string transactionId;  // the network's own id of the completion
    long long competitionId = 0;
    long long userId = 0;
    std::string network;
    long long completedAt = 0;
};

// The events' side of the server's state in its database: the events, each player's entries and
// the runs. Every value a bound parameter. Thread-safe. Each change of a best time is logged
// beside the entry, so that the ranking this store keeps in memory (counted, for every event it
// was asked about) catches up with whatever any store wrote to the file, and only with what is
// committed.
class CompetitionStore {
public:
    static constexpr long long RUN_ID_BASE = 100000000;

    // Makes its tables when missing; throws StoreError.
    explicit CompetitionStore(Database& database);
    CompetitionStore(const CompetitionStore&) = delete;
    CompetitionStore& operator=(const CompetitionStore&) = delete;

    long long addCompetition(int kind, long long startsAt, long long endsAt);
    std::optional<Competition> competition(long long id);
    // The latest event of that kind.
    std::optional<Competition> latestOfKind(int kind);
    // Ended events in which the user has an entry whose result is not claimed, oldest first.
    std::vector<Competition> unclaimed(long long userId, long long now);
    // Ends the event at `now` (the switch for tests and maintainers); false when there is none.
    bool endNow(long long id, long long now);

    std::optional<CompetitionEntry> entry(long long competitionId, long long userId);
    void saveEntry(const CompetitionEntry& entry);
    // The ranking of the entrants with a finished run, best score first (ties by the lower id):
    // the entrant's place (nothing before a finished run), the places top to bottom (inclusive)
    // that exist, and how many are ranked. Outside a transaction these read the counted ranking
    // (logarithmic in the entrants); inside one, the file itself, which the transaction may have
    // changed.
    std::optional<RankedEntrant> standing(long long competitionId, long long userId);
    std::vector<RankedEntrant> rankRange(long long competitionId, long long top, long long bottom);

    long long insertRun(const CompetitionRun& run);
    std::optional<CompetitionRun> run(long long id);
    // The run's counts; zero before its first shot.
    CompetitionRunStats runStats(long long runId);
    // Keeps a shot of a run: the balls where they came to rest, the run's state and its counts.
    void saveRunShot(long long runId, const BallLayout& balls, int state, const CompetitionRunStats& stats);
    // A run given up: no time is kept for it, and the entry no longer has it in progress (its best
    // stays). False when the run is not the entry's run in progress.
    bool abandonRun(long long runId);

    // Records a run as finished with its score; the entry's best keeps the better one and its
    // run in progress is cleared.
    void finishRun(long long runId, int score);

    // Records a verified completion; false when that completion was recorded before.
    bool addWatchedVideo(const WatchedVideo& video);
    // Spends the completion on an entry: true only once, and only for the player and the event
    // it was watched for.
    bool useWatchedVideo(const std::string& transactionId, long long competitionId, long long userId);

private:
    // Runs `read` on the event's counted ranking brought up to the log's last committed change;
    // false when the calling thread is inside a transaction (nothing is read then).
    bool withRanking(long long competitionId, const std::function<void(const CompetitionRanking&)>& read);

    Database& database_;
    std::mutex rankingsMutex_;
    struct Kept {
        CompetitionRanking ranking;
        long long appliedUpTo = 0;  // the last change of the log it holds
    };
    std::map<long long, std::unique_ptr<Kept>> rankings_;
};

}  // namespace server
