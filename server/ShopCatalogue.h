#pragma once

#include <array>
#include <vector>

namespace server {

// One avatar the shop offers: its picture number (the game's "cmp_avatar_<id>"), the store item
// that sells it and its price by balance. An avatar that costs nothing belongs to everyone.
struct AvatarInfo {
    int id = 0;
    long long itemId = 0;
    std::array<int, 3> cost{0, 0, 0};  // coins, friend coins, gems

    bool isFree() const { return cost[0] == 0 && cost[1] == 0 && cost[2] == 0; }
};

// One package of guideline boosts: how many of which kind, for what price.
struct BoostPackage {
    long long itemId = 0;
    std::array<int, 3> cost{0, 0, 0};
    int amount = 0;
    int type = 0;  // 0 extended, 1 two-ball, 2 rebound guideline
};

// The avatars and boost packages the shop sells: fixed, the same for every player. Plain data;
// any thread.
class ShopCatalogue {
public:
    static const std::vector<AvatarInfo>& avatars();
    static const AvatarInfo* findAvatar(int id);
    static const AvatarInfo* avatarOfItem(long long itemId);
    static const std::vector<BoostPackage>& boosts();
    static const BoostPackage* boostOfItem(long long itemId);
};

}  // namespace server
