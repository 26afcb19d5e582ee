// The controller's face: the one instance, its sync state, the registry of matches, the requests
// it sends, background and foreground, sign-out.
#include "model/MatchController.h"

#include <string>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/Lifecycle.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PoolDeviceNotificationHelper.h"

namespace pool {

namespace {

// Set on the first getInstance call and cleared only by resetForTests, so a later call builds a
// new controller.
MatchController* instance = nullptr;

using Method = ServerRequest::Method;
using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

MatchController* MatchController::getInstance() {
    if (!instance) {
        instance = new MatchController();
    }
    return instance;
}

MatchController::MatchController() {
    addListener(Lifecycle::WILL_ENTER_FOREGROUND, [this](engine::EventCustom*) { forceInvalidate(); });
    observeNotifications();
}

MatchController::~MatchController() {
    auto* center = engine::NotificationCenter::getInstance();
    center->removeAllObservers(this);
    // Observers go before the reference: the chat observer captures the raw match pointer, so it
    // must not outlive the registry's hold on the match.
    for (auto& [id, match] : matches_) {
        center->removeAllObservers(match);
        match->release();
    }
    for (Match* match : removedMatches_) {
        center->removeAllObservers(match);
        match->release();
    }
}

void MatchController::observeNotifications() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* payload) { handleServerNotification(payload); },
        PoolDeviceNotificationHelper::MATCH_NOTIFICATION_RECEIVED);
}

void MatchController::resetForTests() {
    // The pointer is cleared before the release, so getInstance no longer hands out this object. A
    // request still waiting for its answer holds its own reference and may delay the destructor.
    if (MatchController* controller = instance) {
        instance = nullptr;
        controller->release();
    }
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &MatchController::resetForTests);
}  // namespace

// ---- Sync state -------------------------------------------------------------------------------

bool MatchController::moveSync(SyncEvent event) {
    // The mutex is recursive, which invalidate and logout rely on: both call this while already
    // holding it.
    Lock lock(modelLock_);
    // Marks which requests left before the invalidation. With 5 sent, invalidatedAt_ becomes 5, so
    // the answer to request 5 or earlier may be out of date, while request 6 was sent afterwards.
    if (event == SyncEvent::INVALIDATED)
        invalidatedAt_ = requestsSent_;
    const SyncState next = nextSyncState(syncState_, event);
    const bool changed = next != syncState_;
    syncState_ = next;
    return changed;
}

int MatchController::getStatus() const {
    Lock lock(modelLock_);
    return static_cast<int>(syncState_);
}

void MatchController::setStatusForTests(int status) {
    Lock lock(modelLock_);
    // The number is cast unchecked, so pass one of the MatchSyncStatus values. The time is stamped
    // as well, or the next invalidate would measure the age from an older sync.
    syncState_ = static_cast<SyncState>(status);
    lastSyncTime_ = getWallClock();
}

// Gives up the list only once it is old enough, and leaves invalidatedAt_ alone because STALE
// announces no new data. Use forceInvalidate when the age must not matter.
void MatchController::invalidate() {
    Lock lock(modelLock_);
    if (syncState_ == SyncState::INVALID) {
        return;
    }
    const timeval now = getWallClock();
    // The microsecond part may be negative and then corrects the whole seconds. From 100 s 900000
    // us to 220 s 100000 us it gives 120 - 0.8 = 119.2, which is still below STALE_SECONDS.
    const float elapsed = static_cast<float>(static_cast<double>(now.tv_sec - lastSyncTime_.tv_sec) +
                                             static_cast<double>(now.tv_usec - lastSyncTime_.tv_usec) / 1000000.0);
    if (elapsed >= STALE_SECONDS) {
        moveSync(SyncEvent::STALE);
    }
}

void MatchController::forceInvalidate() {
    moveSync(SyncEvent::INVALIDATED);
}

int MatchController::getLastUpdate() {
    return getConfigInt(LAST_UPDATE_KEY, 0);
}

bool MatchController::isAutoReplayEnabled() {
    return getConfigBool(AUTO_REPLAY_KEY, true);
}

void MatchController::setAutoReplayEnabled(bool enabled) {
    setConfigBool(AUTO_REPLAY_KEY, enabled, true);
}

Json::Value MatchController::requestFields(bool withToken) {
    Json::Value fields(Json::objectValue);
    const int lastUpdate = getLastUpdate();
    // Zero means no update time is stored, as at first start or after logout, and "lu" is then
    // left out rather than sent as 0.
    if (lastUpdate != 0) {
        fields["lu"] = lastUpdate;
    }
    if (withToken && !Player::getCurrentPlayer()->getFacebookId().empty()) {
        const std::string token = Facebook::getInstance()->getAccessToken();
        if (!token.empty()) {
            fields["fb_access_token"] = token;
        }
    }
    return fields;
}

// Adds to the caller's object in place; a field already there under the same name is overwritten.
void MatchController::addCommonFields(Json::Value& fields) {
    const Json::Value common = requestFields(true);
    for (const std::string& name : common.getMemberNames()) {
        fields[name] = common[name];
    }
}

Json::Value MatchController::answerOf(WebResponse* response) {
    // The cast relies on a JSON response carrying a Json::Value. The result is a copy, so it stays
    // usable after the response is gone, and other answers give an empty object whose members can
    // be looked up without a null check.
    if (response->getType() == WebResponseType::JSON && response->getData()) {
        return *static_cast<Json::Value*>(response->getData());
    }
    return Json::Value(Json::objectValue);
}

void MatchController::send(const std::string& path, int id, const Json::Value& fields, int method, Handler handler) {
    // The answer may come after a test reset the instance: the request keeps this one alive.
    engine::RefPtr<MatchController> self(this);
    // Each callback captures its own number by value. If requests 3 and 4 are answered in reverse
    // order, the handlers still receive 4 and then 3, which lets the merge tell older data from
    // newer.
    const unsigned long asked = ++requestsSent_;
    ServerRequest::Callback callback;
    if (handler) {
        callback = [self, handler, asked](WebResponse* response) { (self.get()->*handler)(response, asked); };
    }
    // A negative id selects the request form without an id; zero and above are passed on as the
    // id.
    if (id < 0) {
        ServerRequest::requestServer(path, fields, static_cast<Method>(method), callback);
    } else {
        ServerRequest::requestServer(path, id, fields, static_cast<Method>(method), callback);
    }
}

// ---- Registry ---------------------------------------------------------------------------------

void MatchController::loadMatchesFromDb() {
    // Read into a local map before the lock is taken: a failed read returns early and leaves the
    // registry as it was.
    std::map<int, Match*> stored;
    try {
        stored = Match::getMatchesFromDb();
    } catch (const std::string& error) {
        engine::log("Stored matches not read: %s", error.c_str());
        return;
    }
    Lock lock(modelLock_);
    for (auto& [id, match] : matches_) {
        engine::NotificationCenter::getInstance()->removeAllObservers(match);
        match->release();
    }
    matches_ = std::move(stored);
    // These marks belong to the matches just released; kept, they would be applied to freshly
    // loaded ones with the same ids.
    firstListedAt_.clear();
}

Match* MatchController::getMatch(int id) const {
    Lock lock(modelLock_);
    auto it = matches_.find(id);
    // The pointer is borrowed, without an extra reference. Hold the model lock while using it,
    // since a merge or sign-out may release the match.
    return it == matches_.end() ? nullptr : it->second;
}

std::vector<Match*> MatchController::getMatches() const {
    Lock lock(modelLock_);
    std::vector<Match*> matches;
    matches.reserve(matches_.size());
    for (const auto& [id, match] : matches_) {
        matches.push_back(match);
    }
    return matches;
}

int MatchController::getMatchCount() const {
    Lock lock(modelLock_);
    return static_cast<int>(matches_.size());
}

void MatchController::setMatch(Match* match) {
    if (!match) {
        return;
    }
    Lock lock(modelLock_);
    // For a new id the map inserts a null slot, so one path serves both adding and replacing.
    // Setting the match already registered skips the release, which would drop the reference the
    // slot still needs.
    Match*& slot = matches_[match->getId()];
    if (slot && slot != match) {
        engine::NotificationCenter::getInstance()->removeAllObservers(slot);
        slot->release();
    }
    slot = match;
}

void MatchController::removeMatchesWithOpponent(int userId) {
    Lock lock(modelLock_);
    for (auto it = matches_.begin(); it != matches_.end();) {
        Match* match = it->second;
        if (match->getOpponentId() != userId) {
            ++it;
            continue;
        }
        match->deleteFromDatabase(true);
        engine::NotificationCenter::getInstance()->removeAllObservers(match);
        match->release();
        // Must come before the erase below, which invalidates the iterator whose key is read here.
        // That erase returns the next element, so the loop advances by hand only for matches it
        // keeps.
        firstListedAt_.erase(it->first);
        it = matches_.erase(it);
    }
}

std::string MatchController::popError() {
    Lock lock(modelLock_);
    std::string text;
    // The swap empties lastError_, so an error is reported once. The two texts below are consumed
    // too, but come back as an empty string.
    text.swap(lastError_);
    if (text == "Not found" || text == "Your opponent has forfeited") {
        return "";
    }
    return text;
}

void MatchController::pause() {
    Lock lock(modelLock_);
    // Only the matches stop listening; the controller keeps its own observer for match
    // notifications. resume restores the chat observer alone.
    for (auto& [id, match] : matches_) {
        engine::NotificationCenter::getInstance()->removeAllObservers(match);
    }
}

void MatchController::resume() {
    Lock lock(modelLock_);
    for (auto& [id, match] : matches_) {
        observeChat(match);
    }
}

void MatchController::observeChat(Match* match) {
    // Observing again a match that already observes changes nothing.
    engine::NotificationCenter::getInstance()->addObserver(
        match, [match](engine::Ref* sender) { match->incrementTotalChatCount(sender); },
        std::string(PoolDeviceNotificationHelper::CHAT_NOTIFICATION_RECEIVED) + std::to_string(match->getId()));
}

void MatchController::logout() {
    auto* center = engine::NotificationCenter::getInstance();
    center->removeAllObservers(this);
    // The pushes of the next player to sign in are heard all the same: the controller lives for
    // the process and observes them only once, when made.
    observeNotifications();
    {
        Lock lock(modelLock_);
        for (auto& [id, match] : matches_) {
            center->removeAllObservers(match);
            match->release();
        }
        matches_.clear();
        firstListedAt_.clear();
        pendingPushMatchIds_.clear();
        // A merge still on its worker is the leaving player's: it must not fill the registry again.
        ++signOuts_;
        // Done under the same lock as the clearing, so no other thread sees an empty registry
        // still marked as updated.
        moveSync(SyncEvent::INVALIDATED);
    }
    // The leaving player's record is reset while the session still names it: afterwards the
    // current player is the empty record of nobody, and the reset would be lost on it.
    Player::resetPlayer();
    ServerRequest::logout();
    Facebook::getInstance()->logout();
    // Queued shots belong to the leaving player and would otherwise be sent again in the next
    // player's session. A database failure is only logged, so the rest of the sign-out still runs.
    try {
        Database::getInstance()->query("DELETE FROM update_match", false);
    } catch (const std::string& error) {
        engine::log("Queued shots not deleted: %s", error.c_str());
    }
    // With zero stored, requestFields sends no "lu", so the next player's first request does not
    // carry the previous player's update time.
    setConfigInt(LAST_UPDATE_KEY, 0, true);
    Cue::resetCues();
    setConfigBool("has_shown_tutorial", false, true);
    // The screens' share of the sign-out (the hints shown again, no stored screen to return to).
    if (logoutHook())
        logoutHook()();
}

void MatchController::setLogoutHook(std::function<void()> hook) {
    // Replaces the hook set before; an empty function turns it off, as logout checks before
    // calling.
    logoutHook() = std::move(hook);
}

std::function<void()>& MatchController::logoutHook() {
    // Built on first use, so the hook can be set whatever the order in which static objects are
    // initialised.
    static std::function<void()> hook;
    return hook;
}

}  // namespace pool
