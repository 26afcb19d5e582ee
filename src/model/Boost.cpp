/*
 * Turns a shop reply into packages, then sorts them into one list per kind; listOf keeps unknown
 * types and byKind drops them.
 */
#include "model/Boost.h"

#include <algorithm>

#include "model/ShopJson.h"

namespace pool {

std::vector<Boost> Boost::listOf(const Json::Value& reply) {
    std::vector<Boost> boosts;
    if (!reply.isArray())
        return boosts;
    for (const Json::Value& entry : reply) {
        if (!entry.isObject())
            continue;
        boosts.push_back({shopIntOf(entry["i_id"]), shopCostOf(entry["c"]), shopIntOf(entry["v"]), shopIntOf(entry["t"])});
    }
    return boosts;
}

std::array<std::vector<Boost>, Boost::KINDS> Boost::byKind(const std::vector<Boost>& packages) {
    std::array<std::vector<Boost>, KINDS> kinds;
    // The range check must precede the cast: -1 would become a huge index, and 3 lies past the
    // last list.
    for (const Boost& boost : packages)
        if (boost.type >= 0 && boost.type < KINDS)
            kinds[static_cast<size_t>(boost.type)].push_back(boost);
    for (std::vector<Boost>& kind : kinds) std::stable_sort(kind.begin(), kind.end());
    return kinds;
}

}  // namespace pool
