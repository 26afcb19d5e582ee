#pragma once

#include <random>

#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"

namespace server {

// The computer's play: finds a legal ball and a pocket, tries candidate strikes (power, spin and
// a small spread) on the server's table, and takes the one that pockets a legal ball and leaves
// the best next shot; with the miss rate it then spoils the aim a little, so it can be beaten.
// Every strike it gives is one the shot checks accept. Stateless; any thread.
class ComputerOpponent {
public:
    struct Choice {
        Strike strike;
        int simulations = 0;  // strikes tried on the table
        bool missed = false;
    };

    static Choice choose(const EightBallRules::Turn& turn, bool ballInHand, const CueInfo& cue, double missRate,
                         std::mt19937_64& random);
};

}  // namespace server
