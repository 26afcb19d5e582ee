/*
 * Worker threads play the computer's turns, each match at its due time. A match enters due_
 * through schedule or a periodic sweep; a worker picks the earliest due one, calls play_ without
 * the lock, and finished then removes it or gives it a new time. The mutex guards due_, running_,
 * sweeping_, nextSweep_ and stopping_, and changed_ wakes the workers and waitIdle when these
 * change.
 */
#include "server/ComputerTurns.h"

#include <algorithm>
#include <exception>

namespace server {

ComputerTurns::ComputerTurns(unsigned threads, Timing timing, Play play, Sweep sweep,
                             std::function<void(const std::string&)> log)
    : timing_(timing), play_(std::move(play)), sweep_(std::move(sweep)), log_(std::move(log)) {
    // The first sweep runs at once: it finds the turns owed when the server last stopped.
    nextSweep_ = Clock::now();
    for (unsigned i = 0; i < std::max(1u, threads); ++i) threads_.emplace_back([this] { run(); });
}

ComputerTurns::~ComputerTurns() {
    stop();
}

// Swapping the threads out under the lock means each is joined once, so the destructor may follow
// an earlier stop. The joins happen unlocked because workers need the mutex to see stopping_. A
// play under way is waited for, so play_ and sweep_ must not call this.
void ComputerTurns::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    changed_.notify_all();
    for (std::thread& thread : threads) thread.join();
}

void ComputerTurns::schedule(long long matchId, bool delayed) {
    const Clock::time_point at = Clock::now() + (delayed ? timing_.delay : std::chrono::milliseconds(0));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = due_.find(matchId);
        if (found == due_.end()) {
            due_[matchId].at = at;
        } else if (found->second.running) {
            // The time goes into againAt because finished sets `at` anew when the play ends. The
            // earliest of several requests is kept.
            Due& due = found->second;
            due.againAt = due.again ? std::min(due.againAt, at) : at;
            due.again = true;
        } else {
            found->second.at = std::min(found->second.at, at);
        }
    }
    changed_.notify_all();
}

bool ComputerTurns::idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return due_.empty() && running_ == 0;
}

// Also returns once stopping, even with turns left. A turn waiting for its delay counts as work; a
// sweep under way does not.
void ComputerTurns::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || (due_.empty() && running_ == 0); });
}

void ComputerTurns::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        Clock::time_point now = Clock::now();
        if (!sweeping_ && now >= nextSweep_) {
            sweeping_ = true;
            // Unlocked so that schedule and the other workers go on meanwhile; sweeping_ keeps a
            // second sweep from starting.
            lock.unlock();
            std::vector<long long> waiting;
            try {
                waiting = sweep_();
            } catch (const std::exception& e) {
                log_(std::string("the sweep for the computer's turns failed: ") + e.what());
            }
            lock.lock();
            now = Clock::now();
            // A known match keeps its own time (the delay after a shot, a retry's pause); one found
            // here is played after the delay, as if its shot had just been answered.
            for (long long id : waiting) {
                auto [entry, added] = due_.try_emplace(id);
                if (added) entry->second.at = now + timing_.delay;
            }
            sweeping_ = false;
            nextSweep_ = now + timing_.sweepEvery;
            changed_.notify_all();
            continue;
        }
        // The turn due first of the matches nobody plays now.
        auto pick = due_.end();
        // During another worker's sweep nextSweep_ is already past, and waiting until it would
        // spin. The maximum stands for no deadline; the end of the sweep notifies.
        Clock::time_point wake = sweeping_ ? Clock::time_point::max() : nextSweep_;
        for (auto it = due_.begin(); it != due_.end(); ++it) {
            if (it->second.running) continue;
            if (it->second.at <= now) {
                if (pick == due_.end() || it->second.at < pick->second.at) pick = it;
            } else {
                wake = std::min(wake, it->second.at);
            }
        }
        if (pick == due_.end()) {
            if (wake == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, wake);
            continue;
        }
        const long long matchId = pick->first;
        // The entry stays in due_ while it is played: the flag keeps other workers off the match,
        // and schedule can leave its request there.
        pick->second.running = true;
        ++running_;
        lock.unlock();
        // A play that throws leaves this value, so it counts as a failure.
        Outcome outcome = Outcome::RETRY;
        try {
            outcome = play_(matchId);
        } catch (const std::exception& e) {
            log_("the computer's turn in match " + std::to_string(matchId) + " failed: " + e.what() +
                 "; it is tried again");
        } catch (...) {
            log_("the computer's turn in match " + std::to_string(matchId) + " failed; it is tried again");
        }
        lock.lock();
        finished(matchId, outcome);
        --running_;
        changed_.notify_all();
    }
}

// Called with the mutex held.
void ComputerTurns::finished(long long matchId, Outcome outcome) {
    auto found = due_.find(matchId);
    if (found == due_.end()) return;
    Due& due = found->second;
    due.running = false;
    const Clock::time_point now = Clock::now();
    switch (outcome) {
    case Outcome::RETRY: {
        ++due.failures;
        auto pause = timing_.firstRetry;
        // Doubles per failure in a row: with a first pause of 1 s and a longest of 5 s, the pauses
        // are 1, 2, 4, then 8 cut to 5. Stopping at the longest keeps the doubling from
        // overflowing.
        for (int i = 1; i < due.failures && pause < timing_.longestRetry; ++i) pause *= 2;
        due.at = now + std::min(pause, timing_.longestRetry);
        if (due.again) due.at = std::min(due.at, due.againAt);
        break;
    }
    case Outcome::PLAY_AGAIN:
        due.failures = 0;
        due.at = now + timing_.delay;
        if (due.again) due.at = std::min(due.at, due.againAt);
        break;
    case Outcome::DONE:
        // A request that came during the play would be lost if the entry were erased.
        if (!due.again) {
            due_.erase(found);
            return;
        }
        due.failures = 0;
        due.at = due.againAt;
        break;
    }
    // The request is now part of `at`; left set, it would make a finished match be played again.
    due.again = false;
}

}  // namespace server
