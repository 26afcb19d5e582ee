/*
 * Holds the fixed list of cues and answers from it: lookup by id, the JSON for the client, and the
 * rewards of a pocketed ball. The list is built on the first call of cues() and not changed
 * afterwards, so references and pointers into it stay valid while the server runs. A cue's ratings
 * turn into force and spin through two tables, and its attribute types and values are parallel
 * lists matched by position.
 */
#include "server/CueCatalogue.h"

#include <algorithm>

namespace server {

namespace {

// One entry for each rating from 0 to 10. The steps are uneven (2200 is followed by 2350), so a
// force is looked up, not computed.
constexpr std::array<int, 11> FORCE_ARRAY = {1900, 1950, 2000, 2050, 2100, 2150, 2200, 2350, 2400, 2450, 2500};
constexpr std::array<double, 11> SPIN_ARRAY = {0.02, 0.06, 0.12, 0.25, 0.37, 0.5, 0.62, 0.72, 0.81, 0.9, 1.0};
// The catalogue's change stamp: it changes only with a new server build.
constexpr int CATALOGUE_LAST_UPDATE = 2;

// Attribute types as the list below uses them and as the client receives them in "sat"; they are a
// separate set from the REWARD_ numbers, though the values coincide.
constexpr int XP_PER_BALL = 1;
constexpr int COINS_PER_BALL = 2;
constexpr int GEM_CHANCE_PER_BALL = 3;

// Keeps the index inside the tables: -1 reads entry 0 and 12 reads entry 10.
int rating(int value) { return std::clamp(value, 0, 10); }

}  // namespace

// Cue 4 has force 7, which gives 2350.
int CueInfo::maxForce() const { return FORCE_ARRAY[rating(force)]; }

double CueInfo::maxSpin() const { return SPIN_ARRAY[rating(spin)]; }

const std::vector<CueInfo>& CueCatalogue::cues() {
    static const std::vector<CueInfo> list = {
        // id, item, type (1 standard, 2 premium), level, force, aim, spin, price, attributes
        {1, 101, 1, 1, 0, 0, 0, {0, 0, 0}, {}, {}},
        {2, 102, 1, 2, 3, 3, 3, {500, 0, 0}, {}, {}},
        {3, 103, 1, 5, 5, 5, 5, {1500, 0, 0}, {COINS_PER_BALL}, {5}},
        {4, 104, 2, 10, 7, 7, 7, {0, 0, 50}, {XP_PER_BALL}, {10}},
        {5, 105, 2, 15, 10, 8, 9, {0, 0, 120}, {GEM_CHANCE_PER_BALL, COINS_PER_BALL}, {10, 3}},
        {6, 106, 1, 3, 4, 4, 2, {800, 0, 0}, {}, {}},
        {7, 107, 1, 7, 6, 4, 6, {2500, 0, 0}, {XP_PER_BALL}, {2}},
        {8, 108, 1, 12, 6, 7, 5, {4000, 0, 0}, {}, {}},
        {9, 109, 2, 4, 6, 6, 6, {0, 0, 20}, {COINS_PER_BALL}, {3}},
        {10, 110, 2, 8, 8, 6, 7, {0, 0, 80}, {}, {}},
        {11, 111, 2, 20, 9, 9, 8, {0, 0, 200}, {XP_PER_BALL, COINS_PER_BALL}, {5, 5}},
        {12, 112, 2, 30, 10, 10, 10, {0, 0, 400}, {GEM_CHANCE_PER_BALL}, {15}},
    };
    return list;
}

const CueInfo* CueCatalogue::find(int id) {
    for (const CueInfo& cue : cues())
        if (cue.id == id) return &cue;
    return nullptr;
}

Json::Value CueCatalogue::itemsAnswer(const std::function<bool(int cueId)>& owned) {
    Json::Value items(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (const CueInfo& cue : cues()) {
        Json::Value c(Json::objectValue);
        c["id"] = cue.id;
        c["i_id"] = cue.itemId;
        c["ct"] = cue.cueType;
        c["ml"] = cue.minLevel;
        c["f"] = cue.force;
        c["al"] = cue.aim;
        c["s"] = cue.spin;
        c["c"] = Json::Value(Json::arrayValue);
        for (int amount : cue.cost) c["c"].append(amount);
        c["a"] = owned(cue.id);
        // Made an array before the loop, so that a cue without attributes sends [] and not null.
        c["sat"] = Json::Value(Json::arrayValue);
        for (int type : cue.attributeTypes) c["sat"].append(type);
        c["sav"] = Json::Value(Json::arrayValue);
        for (float value : cue.attributeValues) c["sav"].append(static_cast<double>(value));
        list.append(c);
    }
    items["cl"] = list;
    items["lu"] = CATALOGUE_LAST_UPDATE;
    return items;
}

// Rewards come in the order of the cue's attributes. Cue 5 has types {3, 2} with values {10, 3}: a
// draw of 0.05 is below 0.10 and gives 1 gem, then 3 coins; a draw of 0.5 leaves just the coins.
std::vector<SunkBallReward> CueCatalogue::rewardsForBall(const CueInfo& cue, const std::function<float()>& nextRandom) {
    std::vector<SunkBallReward> rewards;
    for (size_t i = 0; i < cue.attributeTypes.size(); ++i) {
        // A type without its value counts as 0, which earns nothing.
        const float value = i < cue.attributeValues.size() ? cue.attributeValues[i] : 0.0f;
        // Starts with amount 0, which the check after the switch takes as nothing earned.
        SunkBallReward reward;
        switch (cue.attributeTypes[i]) {
        case XP_PER_BALL:
            // The cast drops any fraction: 2.9 would earn 2.
            reward = {static_cast<int>(value), REWARD_XP};
            break;
        case COINS_PER_BALL:
            reward = {static_cast<int>(value), REWARD_COINS};
            break;
        case GEM_CHANCE_PER_BALL:
            // The value is a percentage. The draw is made even when it is 0, so the number of
            // draws depends on the attribute types alone and the random sequence stays in step.
            if (static_cast<double>(nextRandom()) < static_cast<double>(value) * 0.01) reward = {1, REWARD_GEMS};
            break;
        // An unknown type earns nothing and takes no draw.
        default:
            break;
        }
        if (reward.amount != 0) rewards.push_back(reward);
    }
    return rewards;
}

}  // namespace server
