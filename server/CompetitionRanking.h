#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server {

// One entrant of an event as the ranking places it.
struct RankedEntrant {
    long long userId = 0;
    int best = 0;
    long long rank = 0;  // from 1
};

// The entrants of one event in the order of their best times (ties by the lower user id) in a
// counted tree, so that an entrant's rank and the entrant at a rank take logarithmic time however
// many have entered. A copy in memory of what the store holds; the store keeps it in step and
// guards it with its lock.
class CompetitionRanking {
public:
    // The entrant's best time, or none (the entrant leaves the ranking).
    void set(long long userId, std::optional<int> best);
    std::optional<RankedEntrant> standing(long long userId) const;
    // Ranks top to bottom (inclusive) that exist.
    std::vector<RankedEntrant> range(long long top, long long bottom) const;
    long long size() const { return static_cast<long long>(order_.size()); }

private:
    using Key = std::pair<int, long long>;  // best time, user id
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    Tree order_;
    std::unordered_map<long long, int> bests_;
};

}  // namespace server
