#pragma once

#include <json/value.h>

#include <array>
#include <vector>

namespace pool {

// A package of guideline boosts of the shop. Packages order by amount alone. Copied by value.
struct Boost {
    static constexpr int KINDS = 3;

    int itemId = 0;
    std::vector<int> cost;  // by CreditType
    int amount = 0;
    int type = 0;  // a BoostType

    bool operator<(const Boost& other) const { return amount < other.amount; }

    // The packages of a reply of "boosts" in reply order (elements that are no object left out).
    static std::vector<Boost> listOf(const Json::Value& reply);
    // The packages by kind, each in ascending amount (reply order among equal amounts); a type
    // outside 0 to 2 is no boost and left out.
    static std::array<std::vector<Boost>, KINDS> byKind(const std::vector<Boost>& packages);
};

}  // namespace pool
