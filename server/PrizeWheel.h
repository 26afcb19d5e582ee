#pragma once

#include <vector>

#include "server/SkillShot.h"

namespace server {

// The prize wheel judged on the server: its twelve prizes, one per sector in sector order (the
// prize of sector i has id i, so the device's list position and id agree), and the bounds of a
// spin it takes.
class PrizeWheel {
public:
    // A spin of more than this many degrees either way is no fling a finger makes.
    static constexpr int MAX_DISPLACEMENT = 36000;

    static const std::vector<MiniGamePrize>& prizes();
    // The prize of the sector a wheel stopping at the position shows.
    static const MiniGamePrize& prizeAt(long long position);
};

}  // namespace server
