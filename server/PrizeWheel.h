#pragma once

#include <vector>

#include "server/SkillShot.h"

namespace server {

// The prize wheel judged on the server: its twelve prizes, one per sector in sector order (the
// prize of sector i has id i, so the device's list position and id agree), the bounds of a spin
// it takes, and the turn that brings the wheel to a sector the server drew.
class PrizeWheel {
public:
    // A spin of more than this many degrees either way is no fling a finger makes.
    static constexpr int MAX_DISPLACEMENT = 36000;

    static const std::vector<MiniGamePrize>& prizes();
    // The prize of the sector a wheel stopping at the position shows.
    static const MiniGamePrize& prizeAt(long long position);
    // The turn from `position` that stops the wheel on `sector`, in whole degrees: the one nearest
    // to the turn the device asked for, in its direction (forward for 0), never none, so the
    // wheel on the screen slows onto it without turning back. The asked turn chooses only how
    // many whole turns the wheel makes, never the sector.
    static long long displacementTo(long long position, int sector, long long asked);
};

}  // namespace server
