/*
 * Turns an avatar reply into a list of values, reading the numbers through helpers shared with the
 * shop.
 */
#include "model/Avatar.h"

#include "model/ShopJson.h"

namespace pool {

std::vector<Avatar> Avatar::listOf(const Json::Value& reply) {
    std::vector<Avatar> avatars;
    if (!reply.isArray())
        return avatars;
    for (const Json::Value& entry : reply) {
        if (!entry.isObject())
            continue;
        Avatar avatar;
        avatar.id = shopIntOf(entry["id"]);
        if (avatar.id < 1)
            continue;
        avatar.itemId = shopIntOf(entry["i_id"]);
        avatar.cost = shopCostOf(entry["c"]);
        // Only a JSON true counts as owned; a missing member or a number 1 does not.
        avatar.owned = entry["a"].isBool() && entry["a"].asBool();
        avatars.push_back(avatar);
    }
    return avatars;
}

}  // namespace pool
