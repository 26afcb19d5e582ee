#pragma once

namespace pool {

// The match list's sync state, as the screens read it (MatchController::getStatus gives its
// number): the list must be fetched again, a list request or a shot is under way, or the list is
// current. Every change of it is one of the events below, decided by nextSyncState alone.
enum class SyncState : int { INVALID = 0, UPDATING = 1, UPDATED = 2 };

enum class SyncEvent {
    // A list refresh asked for; it starts only when it moves the state (not while one is under way).
    REFRESH,
    SHOT_SENT,
    // A merge's completion on the GUI thread, by what its worker came to.
    MERGED,
    MERGE_FAILED,
    // A merge's completion of an answer whose request left before the latest invalidation (a push
    // that came while it was on its way): the answer may predate what the push announced.
    MERGED_OUTDATED,
    // A failed answer posted to the screens with its response, or a shot refused before sending.
    FAILURE_REPORTED,
    // A failed answer the central server handling deals with, or one that is not valid JSON.
    FAILURE_HANDLED_CENTRALLY,
    // The player waits for a random opponent: nothing to merge.
    QUEUED,
    // The last completed merge is too old.
    STALE,
    // Return to the foreground, a pushed match, a forced refetch, a sign-out, or a fetched match
    // record with a result (only the list brings what the result gave).
    INVALIDATED,
};

SyncState nextSyncState(SyncState state, SyncEvent event);

}  // namespace pool
