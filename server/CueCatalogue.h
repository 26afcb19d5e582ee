#pragma once

#include <json/value.h>

#include <array>
#include <functional>
#include <vector>

namespace server {

// One cue the game offers.
struct CueInfo {
    int id = 0;
    int itemId = 0;
    int cueType = 0;
    int minLevel = 1;
    int force = 0;  // ratings 0 to 10, indexes into the tables below
    int aim = 0;
    int spin = 0;
    std::array<int, 3> cost{0, 0, 0};  // coins, friend coins, gems
    std::vector<int> attributeTypes;
    std::vector<float> attributeValues;

    int maxForce() const;
    double maxSpin() const;
};

// What one pocketed ball earns with a cue's special attributes.
struct SunkBallReward {
    int amount = 0;
    int rewardType = 0;  // 1 experience, 2 coins, 3 gems
};

// The server's cue catalogue: fixed, the same for every player. Plain data; any thread.
class CueCatalogue {
public:
    static constexpr int DEFAULT_CUE_ID = 1;
    // The cue the computer plays with.
    static constexpr int COMPUTER_CUE_ID = 5;
    static constexpr int REWARD_XP = 1;
    static constexpr int REWARD_COINS = 2;
    static constexpr int REWARD_GEMS = 3;

    static const std::vector<CueInfo>& cues();
    // The cue, or null for an unknown id.
    static const CueInfo* find(int id);
    // The catalogue part of the configuration answer ("cl", "lu"), with "a" for the user's cues.
    static Json::Value itemsAnswer(const std::function<bool(int cueId)>& owned);

    // The rewards of one legally pocketed ball; `nextRandom` gives the player's next random
    // value and is called once per chance attribute, as the client draws them.
    static std::vector<SunkBallReward> rewardsForBall(const CueInfo& cue, const std::function<float()>& nextRandom);
};

}  // namespace server
