#pragma once

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace server {

class Store;

// The push messages waiting for each user, and the long polls that wait for them. Whatever
// concerns a user queues a payload here (in the game's push format, built with the helpers
// below); the user's poll takes every waiting payload at once. Thread-safe.
class PushQueue {
public:
    explicit PushQueue(Store& store) : store_(store) {}

    // Stores the payload (a JSON object) for the user and wakes the polls that wait.
    void queue(long long userId, const Json::Value& payload);

    // Gives the user's waiting payloads, oldest first, and deletes them. When none wait it holds
    // the caller up to `hold` for one to be queued; stop() ends every wait at once (with nothing).
    std::vector<Json::Value> waitAndTake(long long userId, std::chrono::milliseconds hold);

    // Wakes every poll and makes later ones answer at once. For shutting down.
    void stop();

    // The payload kinds: a match that changed ("rmc" the player's count of ready matches), a chat
    // message, and the in-game kinds by their "i" ("f", "l", "m", "lp", "nm", "lptto", "lpmto", "e")
    // with their own members added by the caller. Ids travel as decimal texts where the game reads
    // texts.
    static Json::Value matchPayload(long long matchId, int readyMatchCount);
    static Json::Value chatPayload(long long matchId, long long chatId);
    static Json::Value inGamePayload(const std::string& kind);

private:
    std::vector<Json::Value> take(long long userId);

    Store& store_;
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned long long serial_ = 0;  // counts queued payloads, so a wait cannot miss one
    bool stopped_ = false;
};

}  // namespace server
