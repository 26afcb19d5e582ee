#pragma once

#include <json/value.h>

#include <vector>

namespace pool {

// An avatar of the shop: its picture "cmp_avatar_<id>" and its cell in the grid follow the id.
// Copied by value. Any thread.
struct Avatar {
    int id = 0;
    int itemId = 0;
    std::vector<int> cost;  // by CreditType
    bool owned = false;

    // The avatars of a reply of "avatars" in reply order; elements that are no object, or whose id
    // is below 1 (no cell and no picture), are left out.
    static std::vector<Avatar> listOf(const Json::Value& reply);
};

}  // namespace pool
