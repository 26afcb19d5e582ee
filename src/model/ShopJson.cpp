#include "model/ShopJson.h"

namespace pool {

int shopIntOf(const Json::Value& value) {
    return value.isIntegral() && !value.isBool() && value.isConvertibleTo(Json::intValue) ? value.asInt() : 0;
}

std::vector<int> shopCostOf(const Json::Value& list) {
    std::vector<int> cost;
    if (list.isArray())
        for (const Json::Value& entry : list) cost.push_back(shopIntOf(entry));
    // A shorter list from the server costs nothing in the balances it leaves out.
    if (cost.size() < 3)
        cost.resize(3, 0);
    return cost;
}

}  // namespace pool
