/*
 * Holds the shop's fixed price list: avatars computed from their number, boost packages written
 * out as a table. Both lists are built on first use and never change, so the pointers the finders
 * return stay valid for the life of the process; a finder returns null for an unknown id.
 */
#include "server/ShopCatalogue.h"

namespace server {

namespace {

constexpr int AVATAR_COUNT = 36;
constexpr int FREE_AVATARS = 6;
// Avatar 7 is sold as item 1007. The 36 avatars take items 1001 to 1036, clear of the boost items
// from 2001 on, so an item id names one kind of goods.
constexpr long long AVATAR_ITEM_BASE = 1000;

// Avatars 1 to 6 are everyone's; then coins (7 to 20), friend coins (21 to 26) and gems (27 on).
std::array<int, 3> avatarPrice(int id) {
    if (id <= FREE_AVATARS)
        return {0, 0, 0};
    // Counted from the last free avatar: 7 costs 200 coins and 20 costs 850.
    if (id <= 20)
        return {150 + 50 * (id - FREE_AVATARS), 0, 0};
    // From 25 friend coins for avatar 21 to 50 for 26.
    if (id <= 26)
        return {0, 20 + 5 * (id - 20), 0};
    // From 6 gems for avatar 27 to 24 for 36.
    return {0, 0, 4 + 2 * (id - 26)};
}

}  // namespace

const std::vector<AvatarInfo>& ShopCatalogue::avatars() {
    static const std::vector<AvatarInfo> list = [] {
        std::vector<AvatarInfo> all;
        for (int id = 1; id <= AVATAR_COUNT; ++id) all.push_back({id, AVATAR_ITEM_BASE + id, avatarPrice(id)});
        return all;
    }();
    return list;
}

const AvatarInfo* ShopCatalogue::findAvatar(int id) {
    for (const AvatarInfo& avatar : avatars())
        if (avatar.id == id)
            return &avatar;
    return nullptr;
}

const AvatarInfo* ShopCatalogue::avatarOfItem(long long itemId) {
    for (const AvatarInfo& avatar : avatars())
        if (avatar.itemId == itemId)
            return &avatar;
    return nullptr;
}

const std::vector<BoostPackage>& ShopCatalogue::boosts() {
    // Three packages of each kind; one two-ball package sells for friend coins, the rebound ones
    // for gems.
    static const std::vector<BoostPackage> list = {
        {2001, {100, 0, 0}, 5, 0},  {2002, {250, 0, 0}, 15, 0}, {2003, {600, 0, 0}, 40, 0},
        {2004, {150, 0, 0}, 5, 1},  {2005, {400, 0, 0}, 15, 1}, {2006, {0, 60, 0}, 40, 1},
        {2007, {0, 0, 2}, 5, 2},    {2008, {0, 0, 5}, 15, 2},   {2009, {0, 0, 12}, 40, 2},
    };
    return list;
}

const BoostPackage* ShopCatalogue::boostOfItem(long long itemId) {
    for (const BoostPackage& boost : boosts())
        if (boost.itemId == itemId)
            return &boost;
    return nullptr;
}

}  // namespace server
