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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++queuedCounts_[userId];
    }
    wake(userId);
}

void PushQueue::wake(long long userId) {
    std::function<void(Batch)> deliver;
    Batch batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto oldest = std::find_if(waiters_.begin(), waiters_.end(),
                                   [userId](const auto& entry) { return entry.second.userId == userId; });
        if (oldest == waiters_.end()) return;
        batch = take(userId);
        if (batch.lastId == 0) return;
        deliver = std::move(oldest->second.deliver);
        waiters_.erase(oldest);
    }
    deliver(std::move(batch));
}

PushQueue::PollId PushQueue::poll(long long userId, std::chrono::milliseconds hold,
                                  std::function<void(Batch)> deliver) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) {
        lock.unlock();
        deliver(Batch{});
        return 0;
    }
    Batch batch = take(userId);
    if (batch.lastId != 0) {
        lock.unlock();
        deliver(std::move(batch));
        return 0;
    }
    PollId id = nextId_++;
    waiters_.emplace(id, Waiter{userId, std::chrono::steady_clock::now() + hold, std::move(deliver)});
    lock.unlock();
    changed_.notify_all();  // the timer may have to wake earlier
    return id;
}

bool PushQueue::cancel(PollId poll) {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiters_.erase(poll) > 0;
}

void PushQueue::delivered(long long userId, const Batch& batch) {
    if (batch.lastId <= 0) return;
    store_.deletePush(userId, batch.lastId);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = handedOut_.find(userId);
    if (found != handedOut_.end() && found->second <= batch.lastId) handedOut_.erase(found);
}

void PushQueue::returned(long long userId, const Batch& batch) {
    if (batch.lastId <= 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = handedOut_.find(userId);
        if (found == handedOut_.end()) return;
        // Everything from the batch's first row on is handed out anew.
        if (batch.firstId - 1 > 0)
            found->second = std::min(found->second, batch.firstId - 1);
        else
            handedOut_.erase(found);
    }
    wake(userId);
}

unsigned long long PushQueue::queuedCount(long long userId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = queuedCounts_.find(userId);
    return found == queuedCounts_.end() ? 0 : found->second;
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
        std::vector<std::pair<std::function<void(Batch)>, Batch>> due;
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (it->second.deadline <= now) {
                due.emplace_back(std::move(it->second.deliver), take(it->second.userId));
                it = waiters_.erase(it);
            } else {
                next = std::min(next, it->second.deadline);
                ++it;
            }
        }
        if (!due.empty()) {
            lock.unlock();
            for (auto& [deliver, batch] : due) deliver(std::move(batch));
            lock.lock();
            continue;
        }
        if (next == std::chrono::steady_clock::time_point::max())
            changed_.wait(lock);
        else
            changed_.wait_until(lock, next);
    }
}

PushQueue::Batch PushQueue::take(long long userId) {
    auto handed = handedOut_.find(userId);
    const long long after = handed == handedOut_.end() ? 0 : handed->second;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Batch batch;
    for (const auto& [id, text] : store_.peekPush(userId)) {
        if (id <= after) continue;
        if (batch.firstId == 0) batch.firstId = id;
        batch.lastId = id;
        Json::Value payload;
        std::string errors;
        // Only this class writes the column, so a row that does not parse is skipped, not fatal.
        if (reader->parse(text.data(), text.data() + text.size(), &payload, &errors)) batch.payloads.push_back(payload);
    }
    if (batch.lastId > 0) handedOut_[userId] = batch.lastId;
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
