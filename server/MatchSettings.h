#pragma once

#include <chrono>

namespace server {

// The server's settings of match play.
struct MatchSettings {
    // How often the computer spoils its aim, 0 to 1.
    double computerMissRate = 0.3;
    // How long after the player's shot was answered the computer plays.
    std::chrono::milliseconds computerDelay{700};
    // Seeds coin tosses, the computer's choices and the random values of the cue rewards; 0
    // seeds from the clock.
    unsigned long long seed = 0;
    int minimumApi = 20;
};

}  // namespace server
