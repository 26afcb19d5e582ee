#pragma once

#include <chrono>

namespace server {

// The server's settings of match play.
struct MatchSettings {
    // How often the computer spoils its aim, 0 to 1.
    double computerMissRate = 0.3;
    // How long after the player's shot was answered the computer plays.
    std::chrono::milliseconds computerDelay{700};
    // A computer turn that could not be stored is tried again after this, doubled after each
    // failure up to the longest pause; every sweep looks for matches waiting on the computer.
    std::chrono::milliseconds computerRetry{250};
    std::chrono::milliseconds computerLongestRetry{30000};
    std::chrono::milliseconds computerSweep{30000};
    // Threads that play the computer's turns; 0: three quarters of the cores.
    unsigned computerThreads = 0;
    // Seeds coin tosses, the computer's choices and the random values of the cue rewards; 0
    // seeds from the clock.
    unsigned long long seed = 0;
    int minimumApi = 20;
    // Live matches: the time of one turn, each player's clock for the whole match, how late past
    // a deadline the server still takes the mover's own call before it ends the turn or the match
    // itself, and how long a player waits in the live queue for an opponent.
    std::chrono::milliseconds liveTurnTime{30000};
    std::chrono::milliseconds liveMatchClock{600000};
    std::chrono::milliseconds liveGrace{3000};
    std::chrono::milliseconds liveQueueTimeout{60000};
    // A live turn starts this long after the shot before it came to rest on the server's table
    // (its arrival plus its time to rest): the watcher's device fetches the shot, and shows the
    // turn's messages, meanwhile.
    std::chrono::milliseconds liveTurnAllowance{3000};
    // Knockout tournaments: how long a tournament waits for entrants before the computer takes
    // the seats still empty.
    std::chrono::milliseconds tournamentFillWait{20000};
    // How long a round's pair has, from when its second seat was taken, to decide its match; past
    // it the pair is decided without the player who stayed away. How often the server looks at
    // every tournament under way for such pairs when nobody calls.
    std::chrono::milliseconds tournamentRoundTime{30 * 60 * 1000};
    std::chrono::milliseconds tournamentSweep{60000};
};

}  // namespace server
