#include "server/PushQueue.h"

#include <json/reader.h>
#include <json/writer.h>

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

void PushQueue::queue(long long userId, const Json::Value& payload) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    store_.queuePush(userId, Json::writeString(builder, payload));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++serial_;
    }
    changed_.notify_all();
}

std::vector<Json::Value> PushQueue::waitAndTake(long long userId, std::chrono::milliseconds hold) {
    auto deadline = std::chrono::steady_clock::now() + hold;
    for (;;) {
        unsigned long long seen;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_) return {};
            seen = serial_;
        }
        std::vector<Json::Value> payloads = take(userId);
        if (!payloads.empty()) return payloads;
        std::unique_lock<std::mutex> lock(mutex_);
        // A payload queued since `seen` was read wakes this at once.
        bool woken = changed_.wait_until(lock, deadline, [&] { return stopped_ || serial_ != seen; });
        if (stopped_) return {};
        if (!woken) {
            lock.unlock();
            return take(userId);
        }
    }
}

void PushQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

std::vector<Json::Value> PushQueue::take(long long userId) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::vector<Json::Value> payloads;
    for (const std::string& text : store_.takePush(userId)) {
        Json::Value payload;
        std::string errors;
        // Only this class writes the column, so a row that does not parse is skipped, not fatal.
        if (reader->parse(text.data(), text.data() + text.size(), &payload, &errors)) payloads.push_back(payload);
    }
    return payloads;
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
