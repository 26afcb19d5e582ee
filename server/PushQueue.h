#pragma once

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

class Store;

// The push messages waiting for each user, and the long polls that wait for them. Whatever
// concerns a user queues a payload here (in the game's push format, built with the helpers
// below); the user's poll takes the waiting payloads, a bounded batch at a time. Every kind
// expires after an age that fits it (the aim of a live turn in seconds, the rest of a live match
// within the half hour, anything else in a week), and of a match's aim only the latest batch not
// yet handed out is kept. A poll holds no thread while it waits: one timer thread of this class
// ends the polls whose time is up and deletes what expired. Thread-safe.
class PushQueue {
public:
    // Payloads (besides chat payloads, which are small and many) and bytes of payload text in one
    // batch at most, and the rows one batch looks at.
    static constexpr size_t MAX_BATCH_PAYLOADS = 100;
    static constexpr size_t MAX_BATCH_BYTES = 256 * 1024;
    static constexpr size_t MAX_BATCH_ROWS = 8192;

    // The payloads a poll hands out, oldest first, and their rows, so that they are deleted only
    // once they were sent; `more` when others wait behind them.
    struct Batch {
        std::vector<Json::Value> payloads;
        long long firstId = 0, lastId = 0;
        bool more = false;
    };
    using PollId = unsigned long long;

    explicit PushQueue(Store& store);
    ~PushQueue();
    PushQueue(const PushQueue&) = delete;
    PushQueue& operator=(const PushQueue&) = delete;

    // Stores the payload (a JSON object) for the user and answers the polls that wait.
    void queue(long long userId, const Json::Value& payload);

    // Calls `deliver` once with the user's waiting payloads: at once when some wait, else when one
    // is queued or, with none, after `hold`. It runs on the caller's, the queuing or the timer
    // thread and must not block. A payload handed out goes to no other poll until returned(); it
    // is deleted only when delivered() is told. Of several polls of one user the oldest gets it.
    PollId poll(long long userId, std::chrono::milliseconds hold, std::function<void(Batch)> deliver);
    // The poll will not be answered (its client went); false when it already was.
    bool cancel(PollId poll);
    // The batch reached its client: its payloads (and only those) are deleted.
    void delivered(long long userId, const Batch& batch);
    // The batch did not reach its client: its payloads go to the user's next poll.
    void returned(long long userId, const Batch& batch);

    // Polls waiting now.
    size_t waiting();
    // Payloads ever queued for the user (a test compares it with what its client received).
    unsigned long long queuedCount(long long userId);

    // Answers every poll with nothing and makes later ones answer at once. For shutting down.
    void stop();

    // The payload kinds: a match that changed ("rmc" the player's count of ready matches), a chat
    // message, and the in-game kinds by their "i" ("f", "l", "m", "lp", "nm", "lptto", "lpmto", "e")
    // with their own members added by the caller. Ids travel as decimal texts where the game reads
    // texts.
    static Json::Value matchPayload(long long matchId, int readyMatchCount);
    static Json::Value chatPayload(long long matchId, long long chatId);
    static Json::Value inGamePayload(const std::string& kind);

private:
    struct Waiter {
        long long userId;
        std::chrono::steady_clock::time_point deadline;
        std::function<void(Batch)> deliver;
    };

    // Takes what no poll holds yet, up to the batch's bounds; with mutex_ held.
    Batch take(long long userId);
    // Deletes what expired; without mutex_ held.
    void sweep();
    // Answers the user's oldest waiting poll when payloads wait for it.
    void wake(long long userId);
    void expire();

    Store& store_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<PollId, Waiter> waiters_;
    // Per user, the last row handed out to a poll whose answer is still on its way.
    std::map<long long, long long> handedOut_;
    std::map<long long, unsigned long long> queuedCounts_;
    PollId nextId_ = 1;
    bool stopped_ = false;
    std::thread timer_;
};

}  // namespace server
