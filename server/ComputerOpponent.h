#pragma once

#include <random>

#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"

namespace server {

// The computer's play: finds a legal ball and a pocket, starts candidate strikes (power and spin)
// on the server's table, plays on to the end only the few that drop a legal ball, and takes the
// one that keeps the turn and leaves the best next shot (a small spread when none does); with the
// miss rate it then spoils the aim a little, so it can be beaten.
// Every strike it gives is one the shot checks accept. Stateless; any thread.
class ComputerOpponent {
public:
    struct Choice {
        Strike strike;
        int simulations = 0;  // strikes played out in full and weighed
        int firstLooks = 0;   // strikes started on the table, most ended after a few seconds
        bool missed = false;
    };

    static Choice choose(const EightBallRules::Turn& turn, bool ballInHand, const CueInfo& cue, double missRate,
                         std::mt19937_64& random);
};

}  // namespace server
