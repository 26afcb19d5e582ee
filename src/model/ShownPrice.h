#pragma once

#include <vector>

namespace pool {

// The one price a shop shows of a cost vector (coins, friend coins, gems): its first non-zero
// entry in that order, with the balance it is in; a price of nothing shows 0 gems.
struct ShownPrice {
    int amount = 0;
    int creditType = 2;  // a CreditType

    static ShownPrice of(const std::vector<int>& cost);
};

}  // namespace pool
