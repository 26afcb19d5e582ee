#include "screens/play/LiveMatchWatchingScreenState.h"

#include <algorithm>

#include "core/PointerWrapper.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "screens/play/LiveMatchForfeitScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"

namespace pool {

namespace {
constexpr const char* POLL_KEY = "live_move_poll";
constexpr const char* IDLE_KEY = "live_move_idle";

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

long long nowMs() {
    return millisecondsBetween(timeval{0, 0}, getWallClock());
}
}  // namespace

LiveMatchWatchingScreenState* LiveMatchWatchingScreenState::getInstance() {
    static LiveMatchWatchingScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LiveMatchWatchingScreenState(); });
}

ScreenState* LiveMatchWatchingScreenState::show() {
    lastActivityMs_ = nowMs();
    retryDelay_ = PUSH_POLL_SECONDS;
    LeastFormState::show();
    Player::setIsQueuedForLiveMatch(false);
    matchId_ = MatchController::getInstance()->getCurrentMatchId();
    schedulePollingNewMove();
    return this;
}

ScreenState* LiveMatchWatchingScreenState::back() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return LeastFormState::back();
    storeCurrentState();
    stopPolling();
    LiveMatchForfeitScreenState* prompt = LiveMatchForfeitScreenState::getInstance();
    prompt->setMatch(match);
    return prompt;
}

void LiveMatchWatchingScreenState::didEnterBackground() {
    LeastFormState::didEnterBackground();
    ConfigUpdateScreenState::getInstance()->setShouldForceCheckUpdates(true);
}

void LiveMatchWatchingScreenState::schedulePollingNewMove() {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, PoolDeviceNotificationHelper::LIVE_PLAY_NEW_MOVE_NOTIFICATION_RECEIVED);
    center->addObserver(this, [this](engine::Ref* object) { onNotificationReceived(object); },
                        PoolDeviceNotificationHelper::LIVE_PLAY_NEW_MOVE_NOTIFICATION_RECEIVED);
    if (!DeviceNotificationHelper::getRegistrationId().empty())
        scheduler()->schedule([this](float dt) { pollingMovesFromServer(dt); }, this, PUSH_POLL_SECONDS, false,
                              POLL_KEY);
    else
        scheduler()->schedule([this](float dt) { pollIfSlow(dt); }, this, 0, false, IDLE_KEY);
}

void LiveMatchWatchingScreenState::stopPolling() {
    scheduler()->unschedule(POLL_KEY, this);
    scheduler()->unschedule(IDLE_KEY, this);
    engine::NotificationCenter::getInstance()->removeObserver(
        this, PoolDeviceNotificationHelper::LIVE_PLAY_NEW_MOVE_NOTIFICATION_RECEIVED);
}

void LiveMatchWatchingScreenState::pollIfSlow(float) {
    if (static_cast<float>(nowMs() - lastActivityMs_) / 1000.0f <= IDLE_POLL_SECONDS)
        return;
    scheduler()->unschedule(IDLE_KEY, this);
    pollingMovesFromServer(0);
}

void LiveMatchWatchingScreenState::pollingMovesFromServer(float) {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    Json::Value params(Json::objectValue);
    params["id"] = matchId_;
    params["move_num"] = match ? match->getLastMoveNum() : 0;
    ++pollCount_;
    retain();
    ServerRequest::requestServer(POLL_PATH, params, ServerRequest::Method::GET, [this](WebResponse* response) {
        if (getCurrentState() == this)
            pollAnswered(response);
        release();
    });
}

void LiveMatchWatchingScreenState::pollAnswered(WebResponse* response) {
    if (response && response->getError().empty() && response->getType() == WebResponseType::JSON &&
        response->getData()) {
        retryDelay_ = PUSH_POLL_SECONDS;
        onPayload(*static_cast<const Json::Value*>(response->getData()));
        return;
    }
    // Without a push id nothing else would wake the watcher: the poll is tried again later.
    if (!DeviceNotificationHelper::getRegistrationId().empty())
        return;
    const float delay = retryDelay_;
    retryDelay_ = std::min(MAX_RETRY_SECONDS, retryDelay_ * 2);
    scheduler()->scheduleOnce([this](float dt) { pollingMovesFromServer(dt); }, this, delay, IDLE_KEY);
}

void LiveMatchWatchingScreenState::onNotificationReceived(engine::Ref* object) {
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    if (wrapper && wrapper->getValue())
        onPayload(*static_cast<const Json::Value*>(wrapper->getValue()));
}

void LiveMatchWatchingScreenState::onPayload(const Json::Value& payload) {
    if (!payload.isObject() || !payload["i"].isString())
        return;
    lastActivityMs_ = nowMs();
    const std::string kind = payload["i"].asString();
    const bool moved = kind == "nm" && payload["mn"].isInt();
    const bool ended = kind == "lpmto" && payload["id"].isInt();
    if (kind != "lptto" && !moved && !ended) {
        if (kind == "nm" || kind == "lpmto") {
            // Nothing new: wait and poll again.
            stopPolling();
            schedulePollingNewMove();
        }
        return;
    }
    stopPolling();
    routing_.refresh(matchId_);
}

}  // namespace pool
