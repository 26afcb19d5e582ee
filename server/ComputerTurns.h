#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

// The turns the computer owes: which matches wait for it and when each is due, played on a few
// threads of their own with one turn per match at a time. A turn that fails (a busy database, a
// commit conflict, a throw) stays due and is tried again after a growing pause; a sweep asks the
// store now and then for every match waiting on the computer, so that none is forgotten. Owned by
// the match service; schedule() and the idle checks are safe from any thread.
class ComputerTurns {
public:
    using Clock = std::chrono::steady_clock;
    // What became of one turn.
    enum class Outcome {
        DONE,       // nothing more is owed in that match (played to the player, or not its turn)
        PLAY_AGAIN, // a shot was stored and the computer is to play again (after the delay)
        RETRY,      // nothing was stored (another change came first, the store was busy): try again
    };
    struct Timing {
        std::chrono::milliseconds delay{700};        // between a shot's answer and the computer's
        std::chrono::milliseconds firstRetry{250};   // pause after the first failure, doubled after each
        std::chrono::milliseconds longestRetry{30000};
        std::chrono::milliseconds sweepEvery{30000};
    };
    using Play = std::function<Outcome(long long matchId)>;
    using Sweep = std::function<std::vector<long long>()>;

    // `play` plays the computer's turn in one match (a throw counts as RETRY, told to `log`);
    // `sweep` lists every match in play where the computer is to move.
    ComputerTurns(unsigned threads, Timing timing, Play play, Sweep sweep,
                  std::function<void(const std::string&)> log);
    ~ComputerTurns();
    ComputerTurns(const ComputerTurns&) = delete;
    ComputerTurns& operator=(const ComputerTurns&) = delete;

    // The computer is to move in the match: now, or after the delay.
    void schedule(long long matchId, bool delayed);
    // True while no turn is due or under way.
    bool idle();
    // Blocks until idle() (or stop()).
    void waitIdle();
    // Ends the threads after the turns they are playing.
    void stop();

private:
    struct Due {
        Clock::time_point at;
        int failures = 0;
        bool running = false;
        // Scheduled again while its turn was being played.
        bool again = false;
        Clock::time_point againAt;
    };

    void run();
    void finished(long long matchId, Outcome outcome);

    const Timing timing_;
    const Play play_;
    const Sweep sweep_;
    const std::function<void(const std::string&)> log_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<long long, Due> due_;
    int running_ = 0;
    bool sweeping_ = false;
    Clock::time_point nextSweep_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
