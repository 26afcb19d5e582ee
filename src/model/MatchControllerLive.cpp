// Live matches, played on a clock and never queued, and pushed match notifications: the current
// match, the count of matches waiting for the player, the pushed ids still to be announced.
#include "model/MatchController.h"

#include <string>

#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "engine/base/Log.h"
#include "model/Match.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "net/RefString.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/Move.h"

namespace pool {

namespace {

using Method = ServerRequest::Method;
using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

// ---- Live matches ------------------------------------------------------------------------------

void MatchController::playLiveMatch(Match* match) {
    Lock lock(modelLock_);
    const Move* move = finiteShot(match);
    if (!move) {
        engine::log("Live shot of match %d refused: no shot or a value that is not finite",
                    match ? match->getId() : 0);
        lastError_ = INVALID_SHOT_ERROR;
        // Unlike a refusal in play(), this one also gives up the current match, as a failed live
        // answer does.
        currentMatchId_ = NO_MATCH_ID;
        NotificationQueue::pushNotification(HAS_UPDATED, refusedShot(), true);
        return;
    }
    if (Match* current = getMatch(currentMatchId_)) {
        current->invalidate();
    }
    // A live shot always carries the cue position, with or without ball in hand.
    Json::Value fields = shotFields(match, move, true);
    fields["remaining_time"] = match->getTurnTimeRemaining();
    addCommonFields(fields);
    const int matchId = match->getId();
    // Cleared only after the fields and the id have been read. No row is written for a live shot,
    // so a list refresh does not send it again.
    match->setLastMove(nullptr);
    send("play_live_match", matchId, fields, static_cast<int>(Method::PUT),
         &MatchController::handleLiveMatchResponse);
}

void MatchController::startLiveMatchWithRandom() {
    send("start_live_match_with_random", -1, Json::Value(Json::objectValue), static_cast<int>(Method::POST),
         &MatchController::handleLiveMatchResponse);
}

// The answer settles the current match either way: a match record makes it current, while an error
// or an answer without "q" and without a match id clears it.
void MatchController::updateCurrentLiveMatchFromServer() {
    send("current_live_match", -1, Json::Value(Json::objectValue), static_cast<int>(Method::GET),
         &MatchController::handleLiveMatchResponse);
}

// The request number is ignored, so live answers take effect in the order they arrive.
void MatchController::handleLiveMatchResponse(WebResponse* response, unsigned long) {
    if (!response->getError().empty()) {
        {
            Lock lock(modelLock_);
            lastError_ = response->getError();
            currentMatchId_ = NO_MATCH_ID;
        }
        response->retain();
        NotificationQueue::pushNotification(HAS_UPDATED, response, true);
        return;
    }
    const Json::Value answer = answerOf(response);
    // Only the presence of "q" counts, not its value, and it is tested before the match id: a
    // queued player keeps the current match id as it was.
    if (answer.isObject() && answer.isMember("q")) {
        Player::setIsQueuedForLiveMatch(true);
        NotificationQueue::pushNotification(HAS_UPDATED, nullptr, true);
        return;
    }
    int id = 0;
    if (!json::matchIdOf(answer, &id)) {
        {
            Lock lock(modelLock_);
            currentMatchId_ = NO_MATCH_ID;
        }
        NotificationQueue::pushNotification(NO_LIVE_MATCH, nullptr, true);
        return;
    }
    {
        // One lock covers the id and the record, so no other thread holding it sees the new id
        // without its match. updateMatch takes the same lock again, which works only because the
        // mutex is recursive.
        Lock lock(modelLock_);
        currentMatchId_ = id;
        updateMatch(answer);
        if (answer.isMember(Player::PLAYERS)) {
            Player::updatePlayers(answer, false);
        }
    }
    // Cleared before the push, so that whoever hears it no longer finds the player queued.
    Player::setIsQueuedForLiveMatch(false);
    NotificationQueue::pushNotification(HAS_UPDATED_MATCH, nullptr, true);
}

// ---- Pushed matches and the current match ------------------------------------------------------

void MatchController::handleServerNotification(engine::Ref* object) {
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    // The wrapped pointer has no type of its own, so the sender must have wrapped a Json::Value.
    // Any other kind of object, or null, ends up as an empty payload.
    const Json::Value* payload = wrapper ? static_cast<const Json::Value*>(wrapper->getValue()) : nullptr;
    const Json::Value empty(Json::objectValue);
    // The empty object stands in for a missing payload, since looking up a key is only allowed on
    // an object or null; absent keys then read as null.
    const Json::Value& fields = payload && payload->isObject() ? *payload : empty;
    {
        Lock lock(modelLock_);
        moveSync(SyncEvent::INVALIDATED);
        readyMatchesCount_ = json::countText(fields["rmc"]);
    }
    int id = 0;
    const std::string idText = json::matchIdText(fields["mid"], &id) ? std::to_string(id) : std::string();
    if (!idText.empty()) {
        Lock lock(modelLock_);
        pendingPushMatchIds_.insert(id);
    }
    // Posted even without a readable "mid", then with an empty text and no pending id.
    NotificationQueue::pushNotification(HAS_UNUPDATED_MATCH, new RefString(idText), true);
}

// Asks and removes in one locked step: after a push the first call gives true and the next one
// false, so one caller gets to announce it.
bool MatchController::takePendingPush(int matchId) {
    Lock lock(modelLock_);
    return pendingPushMatchIds_.erase(matchId) > 0;
}

// Null when the id names no known match. A match dropped by a list merge is released later, on the
// GUI thread, so the pointer should not be kept beyond the current step there.
Match* MatchController::getCurrentMatch() const {
    Lock lock(modelLock_);
    return getMatch(currentMatchId_);
}

int MatchController::getCurrentMatchId() const {
    Lock lock(modelLock_);
    return currentMatchId_;
}

void MatchController::setCurrentMatchId(int id) {
    Lock lock(modelLock_);
    // Drops all waiting ids, not just that of the match now opened.
    notificationMatchIds_.clear();
    currentMatchId_ = id;
}

void MatchController::setReboundMatch(Match* match) {
    if (!match) {
        return;
    }
    Lock lock(modelLock_);
    // Registered before it becomes current, so that the current id can be resolved at once.
    setMatch(match);
    currentMatchId_ = match->getId();
}

int MatchController::getReadyMatchesCount() const {
    Lock lock(modelLock_);
    return readyMatchesCount_;
}

void MatchController::setReadyMatchesCount(int count) {
    Lock lock(modelLock_);
    // Holds only until the next list merge, which counts again from 0, or the next push, which
    // brings its own number.
    readyMatchesCount_ = count;
}

void MatchController::updateNotificationQueue(int matchId) {
    Lock lock(modelLock_);
    if (matchId != currentMatchId_) {
        // Duplicates are kept: two calls for the same match leave two entries.
        notificationMatchIds_.push_back(matchId);
    }
}

int MatchController::getSizeOfNotificationMatchIds() const {
    Lock lock(modelLock_);
    return static_cast<int>(notificationMatchIds_.size());
}

int MatchController::getLastNotificationMatchId() {
    Lock lock(modelLock_);
    if (notificationMatchIds_.empty()) {
        return NO_MATCH_ID;
    }
    // Takes the oldest id, not the newest, and removes it. With 12 and then 15 waiting, the calls
    // give 12, 15 and then NO_MATCH_ID.
    const int id = notificationMatchIds_.front();
    notificationMatchIds_.pop_front();
    return id;
}

void MatchController::clearNotificationQueue() {
    Lock lock(modelLock_);
    notificationMatchIds_.clear();
}

}  // namespace pool
