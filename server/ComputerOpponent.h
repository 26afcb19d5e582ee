#pragma once

#include <random>

#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"

namespace server {

// The computer's play: finds a legal ball and a pocket, looks at candidate strikes (power and
// spin) for their first seconds on the server's table, plays out in full the few that drop a
// legal ball, and takes the one that keeps the turn and leaves the best next shot (a small spread
// when none does); with the miss rate it then spoils the aim a little, so it can be beaten.
// Every strike it gives is one the shot checks accept. Stateless; any thread.
class ComputerOpponent {
public:
    struct Choice {
        Strike strike;
        int simulations = 0;  // strikes played out in full on the table
        int firstLooks = 0;   // strikes looked at for their first few seconds
        bool missed = false;
    };

    static Choice choose(const EightBallRules::Turn& turn, bool ballInHand, const CueInfo& cue, double missRate,
                         std::mt19937_64& random);
};

}  // namespace server
