/*
 * Moves stored push payloads from the store to long polls. queue() writes a row and then wakes the
 * user's longest-waiting poll; poll() first tries take() and registers a waiter only when nothing
 * is there. take() raises the user's mark in handedOut_, so later polls skip rows already on their
 * way, and the caller reports back with delivered() or returned() to clear or lower it. mutex_
 * guards the waiters, marks and counts, and callbacks run with it released, because they may call
 * straight back into this class.
 */
#include "server/PushQueue.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "server/Store.h"

namespace server {

namespace {
constexpr const char* KIND = "t";
constexpr const char* IN_GAME_KIND = "i";
constexpr const char* MATCH_ID = "mid";
constexpr const char* READY_MATCH_COUNT = "rmc";
constexpr const char* CHAT_ID = "cid";
// A value of IN_GAME_KIND, not a member name like the others. The same letter under KIND means a
// changed match, so both members must be checked to recognise an aim.
constexpr const char* AIM_KIND = "m";

// How long each kind is worth fetching, first fit first.
const std::vector<Store::PushAge>& ages() {
    // An empty text matches anything. The aim entry must come before the general "i" entry, or an
    // aim would live 1800 seconds instead of 15. The last entry must stay the one that matches
    // everything, as ageOf() falls back to it.
    static const std::vector<Store::PushAge> list = {
        {"i", AIM_KIND, 15},     // a live turn's aim: replayed as it comes, or not at all
        {"i", "", 30 * 60},      // the rest of a live match, which lasts at most both clocks
        {"", "", 7 * 24 * 3600}, // a match that changed, a chat message
    };
    return list;
}

long long ageOf(const Json::Value& payload) {
    // A member that is missing or not a text counts as empty, so such a payload gets the week of
    // the last entry; asString() on an object or array would throw.
    const std::string kind = payload.get(KIND, "").isString() ? payload.get(KIND, "").asString() : "";
    const std::string inGame =
        payload.get(IN_GAME_KIND, "").isString() ? payload.get(IN_GAME_KIND, "").asString() : "";
    for (const Store::PushAge& age : ages())
        if ((age.kind.empty() || age.kind == kind) && (age.inGameKind.empty() || age.inGameKind == inGame))
            return age.seconds;
    return ages().back().seconds;
}

// Wall time, because it is compared with creation times kept in the store; a steady clock's values
// mean nothing after a restart. Poll deadlines live only in memory and use the steady clock.
long long wallSeconds() {
    return static_cast<long long>(std::time(nullptr));
}

constexpr auto SWEEP_EVERY = std::chrono::minutes(5);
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
    const std::string text = Json::writeString(builder, payload);
    const Json::Value& kind = payload.get(KIND, "");
    const Json::Value& inGame = payload.get(IN_GAME_KIND, "");
    const Json::Value& match = payload.get(MATCH_ID, "");
    // Without a match id as text there is nothing to tell which match's aim is replaced, so such a
    // payload is queued as an ordinary one.
    if (kind == Json::Value("i") && inGame == Json::Value(AIM_KIND) && match.isString()) {
        // A newer aim batch makes the waiting one worthless: the watcher shows where the cue is.
        long long handed = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = handedOut_.find(userId);
            if (found != handedOut_.end()) handed = found->second;
        }
        store_.replacePush(userId, text, handed, AIM_KIND, match.asString());
    } else {
        store_.queuePush(userId, text);
    }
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
        // Ids grow with each registered poll and the map is sorted by them, so the first entry of
        // this user is the oldest.
        auto oldest = std::find_if(waiters_.begin(), waiters_.end(),
                                   [userId](const auto& entry) { return entry.second.userId == userId; });
        if (oldest == waiters_.end()) return;
        batch = take(userId);
        // lastId tells whether rows were taken, not the payload list: a batch of unreadable rows
        // has no payloads but still has ids to delete.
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
    // Taking and registering happen under one lock, so a wake() cannot fall between them and miss
    // this poll.
    Batch batch = take(userId);
    if (batch.lastId != 0) {
        lock.unlock();
        deliver(std::move(batch));
        // Ids start at 1, so 0 names no waiting poll and cancel(0) just returns false.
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
    // A higher mark belongs to a later batch still on its way: with rows 5 to 9 delivered and 10
    // to 12 out, the mark stays at 12.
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
        // Swapped out under the lock, so each waiter is answered either here or by the timer or a
        // wake(), not twice. A second stop() finds none left.
        waiters.swap(waiters_);
    }
    changed_.notify_all();
    for (auto& [id, waiter] : waiters) waiter.deliver(Batch{});
}

void PushQueue::sweep() {
    // An exception leaving the timer thread would end the process.
    try {
        store_.deleteExpiredPush(ages(), wallSeconds());
    } catch (const std::exception&) {
        // A busy store: the next sweep takes them, and no poll hands them out meanwhile.
    }
}

void PushQueue::expire() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Due at once, so rows that expired while the server was down go at startup.
    auto nextSweep = std::chrono::steady_clock::now();
    while (!stopped_) {
        auto now = std::chrono::steady_clock::now();
        if (now >= nextSweep) {
            lock.unlock();
            sweep();
            lock.lock();
            nextSweep = now + SWEEP_EVERY;
            // The lock was released, so stopped_, the waiters and the time are looked at afresh.
            continue;
        }
        auto next = nextSweep;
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
        // Wakes for the nearest deadline or sweep, or when poll() or stop() notifies. A spurious
        // wake-up only repeats the loop.
        changed_.wait_until(lock, next);
    }
}

PushQueue::Batch PushQueue::take(long long userId) {
    auto handed = handedOut_.find(userId);
    const long long after = handed == handedOut_.end() ? 0 : handed->second;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Batch batch;
    size_t bytes = 0;
    const long long now = wallSeconds();
    std::vector<long long> expired;
    // Chat payloads count toward the bytes only: a turn's payload queued behind many of them still
    // goes in the same batch.
    size_t counted = 0;
    for (const Store::PushRow& row : store_.peekPush(userId, after, MAX_BATCH_ROWS)) {
        Json::Value payload;
        std::string errors;
        // Only this class writes the column, so a row that does not parse is skipped, not fatal.
        const bool parsed = reader->parse(row.payload.data(), row.payload.data() + row.payload.size(), &payload, &errors);
        const bool chat = parsed && payload.get(KIND, "") == Json::Value("c");
        // The byte bound applies only once the batch holds a payload: one of 300 KB goes out alone
        // instead of blocking the queue for good. Stopping here, rather than skipping ahead, keeps
        // the order.
        if ((!chat && counted >= MAX_BATCH_PAYLOADS) ||
            (!batch.payloads.empty() && bytes + row.payload.size() > MAX_BATCH_BYTES)) {
            batch.more = true;
            break;
        }
        // An aim created at second 1000 is still handed out at 1015 and dropped at 1016.
        if (parsed && row.created + ageOf(payload) < now) {
            expired.push_back(row.id);
            continue;
        }
        // Set before the parse check, so an unreadable row falls within the batch's ids and the
        // mark moves past it.
        if (batch.firstId == 0) batch.firstId = row.id;
        batch.lastId = row.id;
        if (!parsed) continue;
        bytes += row.payload.size();
        if (!chat) ++counted;
        batch.payloads.push_back(payload);
    }
    if (!expired.empty()) store_.deletePushRows(userId, expired);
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

// take() recognises this kind and leaves it out of the payload count.
Json::Value PushQueue::chatPayload(long long matchId, long long chatId) {
    Json::Value payload(Json::objectValue);
    payload[KIND] = "c";
    payload[MATCH_ID] = std::to_string(matchId);
    payload[CHAT_ID] = std::to_string(chatId);
    return payload;
}

// For an aim the caller must add the match id as text, or queue() will not replace the older one.
Json::Value PushQueue::inGamePayload(const std::string& kind) {
    Json::Value payload(Json::objectValue);
    payload[KIND] = "i";
    payload[IN_GAME_KIND] = kind;
    return payload;
}

}  // namespace server
