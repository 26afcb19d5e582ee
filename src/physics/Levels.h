#pragma once

#include <array>

namespace pool {

// The game's levels, shared by the device that shows them and the server that pays them: the xp
// width of each level (entry k takes level k + 1 to k + 2; level 100, the last, has none) and the
// coins that reaching a level pays.
struct Levels {
    static constexpr int LAST = 100;
    static constexpr std::array<int, LAST - 1> XP_WIDTHS = {
        25,     343,    716,    1153,   1661,   2247,   2917,   3677,   4532,   5487,    //
        6546,   7714,   8995,   10393,  11911,  13554,  15325,  17227,  19264,  21439,   //
        23755,  26215,  28822,  31580,  34490,  37556,  40781,  44167,  47716,  51431,   //
        55315,  59370,  63599,  68004,  72587,  77351,  82298,  87430,  92750,  98259,   //
        103960, 109855, 115946, 122235, 128724, 135415, 142310, 149411, 156720, 164239,  //
        171969, 179913, 188072, 196449, 205045, 213862, 222901, 232165, 241655, 251373,  //
        261321, 271500, 281912, 292559, 303442, 314563, 325924, 337526, 349371, 361460,  //
        373795, 386378, 399210, 412293, 425628, 439217, 453061, 467162, 481521, 496140,  //
        511020, 526163, 541570, 557242, 573181, 589388, 605865, 622613, 639634, 656929,  //
        674499, 692346, 710471, 728875, 747560, 766527, 785777, 805312, 825133,
    };

    // The level of an xp total, 1 to LAST.
    static constexpr int levelOf(int xp) {
        int sum = 0;
        for (size_t k = 0; k < XP_WIDTHS.size(); ++k) {
            sum += XP_WIDTHS[k];
            if (xp < sum)
                return static_cast<int>(k) + 1;
        }
        return LAST;
    }

    // The xp total at which the level begins.
    static constexpr int xpOf(int level) {
        int sum = 0;
        for (int k = 0; k < level - 1 && k < static_cast<int>(XP_WIDTHS.size()); ++k) sum += XP_WIDTHS[static_cast<size_t>(k)];
        return sum;
    }

    // The coins for reaching the level (1 to LAST): 2 for levels 2 to 11, one more each ten levels.
    static constexpr int rewardFor(int level) { return level <= 1 ? 1 : 2 + (level - 2) / 10; }

    // The coins for every level passed from one xp total to a higher one.
    static constexpr int rewardBetween(int xpBefore, int xpAfter) {
        int coins = 0;
        for (int level = levelOf(xpBefore) + 1; level <= levelOf(xpAfter); ++level) coins += rewardFor(level);
        return coins;
    }
};

}  // namespace pool
