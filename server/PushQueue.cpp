#include "server/PushQueue.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <memory>

#include "server/Store.h"

namespace server {

namespace {
constexpr const char* KIND = "t";
constexpr const char* IN_GAME_KIND = "i";
constexpr const char* MATCH_ID = "mid";
constexpr const char* READY_MATCH_COUNT = "rmc";
constexpr const char* CHAT_ID = "cid";
}  // namespace

PushQueue::PushQueue(Store& store) : store_(store) {
    timer_ = std::thread([this] { expire(); });
}

PushQueue::~PushQueue() {
    stop();
    if (timer_.joinable()) timer_.join();
}

void PushQueue::queue(long long userId, const Json::Value& payload) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    // Stored before the waiters are looked at: a poll that registers after this finds it in the
    // store, one that registered before is answered here.
    store_.queuePush(userId, Json::writeString(builder, payload));
    std::vector<std::function<void(Batch)>> answered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (it->second.userId == userId) {
                answered.push_back(std::move(it->second.deliver));
                it = waiters_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (answered.empty()) return;
    Batch batch = peek(userId);
    for (auto& deliver : answered) deliver(batch);
}

PushQueue::PollId PushQueue::poll(long long userId, std::chrono::milliseconds hold,
                                  std::function<void(Batch)> deliver) {
    PollId id;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopped_) {
            lock.unlock();
            deliver(Batch{});
            return 0;
        }
        id = nextId_++;
        waiters_.emplace(id, Waiter{userId, std::chrono::steady_clock::now() + hold, std::move(deliver)});
    }
    changed_.notify_all();  // the timer may have to wake earlier
    // Registered first, looked into the store after: whichever of this and queue() takes the
    // waiter out answers it, so a payload queued in between is not missed.
    Batch batch = peek(userId);
    if (batch.payloads.empty()) return id;
    std::function<void(Batch)> mine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = waiters_.find(id);
        if (found == waiters_.end()) return id;
        mine = std::move(found->second.deliver);
        waiters_.erase(found);
    }
    mine(std::move(batch));
    return id;
}

bool PushQueue::cancel(PollId poll) {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiters_.erase(poll) > 0;
}

void PushQueue::delivered(long long userId, const Batch& batch) {
    if (batch.lastId > 0) store_.deletePush(userId, batch.lastId);
}

size_t PushQueue::waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiters_.size();
}

void PushQueue::stop() {
    std::map<PollId, Waiter> waiters;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        waiters.swap(waiters_);
    }
    changed_.notify_all();
    for (auto& [id, waiter] : waiters) waiter.deliver(Batch{});
}

void PushQueue::expire() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_) {
        auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        std::vector<Waiter> due;
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (it->second.deadline <= now) {
                due.push_back(std::move(it->second));
                it = waiters_.erase(it);
            } else {
                next = std::min(next, it->second.deadline);
                ++it;
            }
        }
        if (!due.empty()) {
            lock.unlock();
            for (Waiter& waiter : due) waiter.deliver(peek(waiter.userId));
            lock.lock();
            continue;
        }
        if (next == std::chrono::steady_clock::time_point::max())
            changed_.wait(lock);
        else
            changed_.wait_until(lock, next);
    }
}

PushQueue::Batch PushQueue::peek(long long userId) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Batch batch;
    for (const auto& [id, text] : store_.peekPush(userId)) {
        batch.lastId = id;
        Json::Value payload;
        std::string errors;
        // Only this class writes the column, so a row that does not parse is skipped, not fatal.
        if (reader->parse(text.data(), text.data() + text.size(), &payload, &errors)) batch.payloads.push_back(payload);
    }
    return batch;
}

Json::Value PushQueue::matchPayload(long long matchId, int readyMatchCount) {
    Json::Value payload(Json::objectValue);
    payload[KIND] = "m";
    payload[MATCH_ID] = std::to_string(matchId);
    payload[READY_MATCH_COUNT] = std::to_string(readyMatchCount);
    return payload;
}

Json::Value PushQueue::chatPayload(long long matchId, long long chatId) {
    Json::Value payload(Json::objectValue);
    payload[KIND] = "c";
    payload[MATCH_ID] = std::to_string(matchId);
    payload[CHAT_ID] = std::to_string(chatId);
    return payload;
}

Json::Value PushQueue::inGamePayload(const std::string& kind) {
    Json::Value payload(Json::objectValue);
    payload[KIND] = "i";
    payload[IN_GAME_KIND] = kind;
    return payload;
}

}  // namespace server
