// Every move of the match list's sync state: what each event makes of each state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/MatchSyncState.h"

namespace pool {
namespace {

using S = SyncState;
using E = SyncEvent;

TEST(MatchSyncStateTest, EveryEventFromEveryState) {
    struct Case {
        S from;
        E event;
        S to;
    };
    const std::vector<Case> cases = {
        // A refresh starts from a list that is stale or current; under way, it stays the one.
        {S::INVALID, E::REFRESH, S::UPDATING},
        {S::UPDATED, E::REFRESH, S::UPDATING},
        {S::UPDATING, E::REFRESH, S::UPDATING},
        {S::INVALID, E::SHOT_SENT, S::UPDATING},
        {S::UPDATING, E::SHOT_SENT, S::UPDATING},
        {S::UPDATED, E::SHOT_SENT, S::UPDATING},
        // A start answer merges without a refresh under way: its completion makes the list current too.
        {S::INVALID, E::MERGED, S::UPDATED},
        {S::UPDATING, E::MERGED, S::UPDATED},
        {S::UPDATED, E::MERGED, S::UPDATED},
        {S::INVALID, E::MERGE_FAILED, S::INVALID},
        {S::UPDATING, E::MERGE_FAILED, S::INVALID},
        {S::UPDATED, E::MERGE_FAILED, S::INVALID},
        // The answer merged was asked for before a push: the next list screen asks again.
        {S::INVALID, E::MERGED_OUTDATED, S::INVALID},
        {S::UPDATING, E::MERGED_OUTDATED, S::INVALID},
        {S::UPDATED, E::MERGED_OUTDATED, S::INVALID},
        {S::INVALID, E::FAILURE_REPORTED, S::UPDATED},
        {S::UPDATING, E::FAILURE_REPORTED, S::UPDATED},
        {S::UPDATED, E::FAILURE_REPORTED, S::UPDATED},
        {S::INVALID, E::FAILURE_HANDLED_CENTRALLY, S::INVALID},
        {S::UPDATING, E::FAILURE_HANDLED_CENTRALLY, S::INVALID},
        {S::UPDATED, E::FAILURE_HANDLED_CENTRALLY, S::INVALID},
        {S::INVALID, E::QUEUED, S::UPDATED},
        {S::UPDATING, E::QUEUED, S::UPDATED},
        {S::UPDATED, E::QUEUED, S::UPDATED},
        // A refresh that the server client abandoned leaves UPDATING through staleness alone.
        {S::INVALID, E::STALE, S::INVALID},
        {S::UPDATING, E::STALE, S::INVALID},
        {S::UPDATED, E::STALE, S::INVALID},
        // A push while a refresh is under way lets the next refresh send again.
        {S::INVALID, E::INVALIDATED, S::INVALID},
        {S::UPDATING, E::INVALIDATED, S::INVALID},
        {S::UPDATED, E::INVALIDATED, S::INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(static_cast<int>(c.from)) + " by event " +
                     std::to_string(static_cast<int>(c.event)));
        EXPECT_EQ(nextSyncState(c.from, c.event), c.to);
    }
}

}  // namespace
}  // namespace pool
