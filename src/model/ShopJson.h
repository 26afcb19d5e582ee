#pragma once

#include <json/value.h>

#include <vector>

namespace pool {

// Reading the shop's replies: an int member (0 when missing or of another type) and a price
// list (three entries, missing ones 0).
int shopIntOf(const Json::Value& value);
std::vector<int> shopCostOf(const Json::Value& list);

}  // namespace pool
