/*
 * Holds each entrant in a map by user id and in a tree by time and user id; the map supplies the
 * key that finds the entrant in the tree.
 */
#include "server/CompetitionRanking.h"

#include <algorithm>

namespace server {

void CompetitionRanking::set(long long userId, std::optional<int> best) {
    // The old key must leave the tree first, or the entrant would be ranked twice.
    if (auto it = bests_.find(userId); it != bests_.end()) {
        order_.erase(Key{it->second, userId});
        bests_.erase(it);
    }
    if (!best) return;
    bests_.emplace(userId, *best);
    order_.insert(Key{*best, userId});
}

std::optional<RankedEntrant> CompetitionRanking::standing(long long userId) const {
    const auto it = bests_.find(userId);
    if (it == bests_.end()) return std::nullopt;
    // order_of_key counts the smaller keys: with bests 800 and 900, the second gets 1 + 1 = 2.
    return RankedEntrant{userId, it->second, static_cast<long long>(order_.order_of_key(Key{it->second, userId})) + 1};
}

std::vector<RankedEntrant> CompetitionRanking::range(long long top, long long bottom) const {
    std::vector<RankedEntrant> rows;
    if (top < 1 || top > size()) return rows;
    auto it = order_.find_by_order(static_cast<size_t>(top - 1));
    // A bottom past the last rank is cut to size().
    for (long long rank = top; rank <= std::min(bottom, size()); ++rank, ++it)
        rows.push_back({it->second, it->first, rank});
    return rows;
}

}  // namespace server
