/*
 * Picks the first non-zero cost entry: {0, 50, 3} shows 50 with type 1, and missing entries count
 * as zero.
 */
#include "model/ShownPrice.h"

#include <cstddef>

namespace pool {

ShownPrice ShownPrice::of(const std::vector<int>& cost) {
    for (int type = 0; type < 3; ++type)
        if (static_cast<std::size_t>(type) < cost.size() && cost[static_cast<std::size_t>(type)] != 0)
            return {cost[static_cast<std::size_t>(type)], type};
    return {0, 2};
}

}  // namespace pool
