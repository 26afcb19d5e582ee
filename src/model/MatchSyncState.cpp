#include "model/MatchSyncState.h"

namespace pool {

SyncState nextSyncState(SyncState state, SyncEvent event) {
    switch (event) {
        case SyncEvent::REFRESH:
        case SyncEvent::SHOT_SENT:
            // A refresh under way stays the one refresh; its caller sends nothing more.
            return SyncState::UPDATING;
        case SyncEvent::MERGED:
        case SyncEvent::FAILURE_REPORTED:
        case SyncEvent::QUEUED:
            return SyncState::UPDATED;
        case SyncEvent::MERGE_FAILED:
        case SyncEvent::MERGED_OUTDATED:
        case SyncEvent::FAILURE_HANDLED_CENTRALLY:
        case SyncEvent::STALE:
        case SyncEvent::INVALIDATED:
            return SyncState::INVALID;
    }
    return state;
}

}  // namespace pool
