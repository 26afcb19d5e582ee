/*
 * Runs the wait for a live opponent as a loop of notifications and timers. After show() has
 * registered the observers, startLiveMatch() sends the request, and a queued answer starts polling
 * while also listening for a push. Poll answers and pushes meet in one handler, which either
 * schedules the next poll or reads the live match. That read ends in the completion, in another
 * round of waiting, or in the return to the menu. retryDelay_ is shared by failed polls and failed
 * requests, and reading_ records which request to repeat.
 */
#include "screens/play/StartLiveMatchScreenState.h"

#include <algorithm>

#include "core/Localiser.h"
#include "core/PointerWrapper.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/StartLiveMatchScreen.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
constexpr const char* POLL_KEY = "live_match_start_poll";
constexpr const char* RETRY_KEY = "live_match_retry";
constexpr const char* LIVE_START_KIND = "lp";

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}
}  // namespace

StartLiveMatchScreenState* StartLiveMatchScreenState::getInstance() {
    static StartLiveMatchScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartLiveMatchScreenState(); });
}

StartLiveMatchScreen* StartLiveMatchScreenState::getView() const {
    return dynamic_cast<StartLiveMatchScreen*>(BasicScreen::getCurrentScreen());
}

// Removing first makes the call repeatable: entering the state again, or being queued again,
// replaces the observer instead of adding a second one that would handle each notification twice.
void StartLiveMatchScreenState::observe(const char* name, void (StartLiveMatchScreenState::*handler)(engine::Ref*)) {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, name);
    center->addObserver(this, [this, handler](engine::Ref* object) { (this->*handler)(object); }, name);
}

ScreenState* StartLiveMatchScreenState::show() {
    // A view already on screen is kept. Both the name and the type are checked, since getView()
    // returns null for any other kind of screen.
    if (getCurrentScreenName() != StartLiveMatchScreen::LAYOUT || !getView()) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        StartLiveMatchScreen::create()->init();
    }
    // The singleton outlives a single wait, so the delay and the request marker left by an earlier
    // one are reset here.
    retryDelay_ = POLL_SECONDS;
    reading_ = false;
    observe(MatchController::HAS_UPDATED, &StartLiveMatchScreenState::startLiveMatchQueued);
    observe(MatchController::HAS_UPDATED_MATCH, &StartLiveMatchScreenState::startLiveMatchCompletion);
    observe(MatchController::NO_LIVE_MATCH, &StartLiveMatchScreenState::noLiveMatch);
    // Posted after the observers are in place, because the start-game menu sends the live request
    // in reaction to this state change and its answer must find them.
    postStateChangedNotification();
    return this;
}

ScreenState* StartLiveMatchScreenState::execute(engine::MenuItem*) {
    return this;
}

ScreenState* StartLiveMatchScreenState::back() {
    return this;
}

void StartLiveMatchScreenState::didEnterBackground() {
    ScreenState::didEnterBackground();
    ConfigUpdateScreenState::getInstance()->setShouldForceCheckUpdates(true);
}

void StartLiveMatchScreenState::startLiveMatch() {
    // Set before the request, so that a failure reported through HAS_UPDATED repeats the start and
    // not the read.
    reading_ = false;
    MatchController::getInstance()->startLiveMatchWithRandom();
}

void StartLiveMatchScreenState::readLiveMatch() {
    reading_ = true;
    MatchController::getInstance()->updateCurrentLiveMatchFromServer();
}

void StartLiveMatchScreenState::schedulePollingLiveMatchStartFromServer() {
    observe(PoolDeviceNotificationHelper::LIVE_PLAY_START_NOTIFICATION_RECEIVED,
            &StartLiveMatchScreenState::onNotificationReceived);
    scheduler()->scheduleOnce([this](float dt) { pollingLiveMatchStartFromServer(dt); }, this, POLL_SECONDS, POLL_KEY);
}

void StartLiveMatchScreenState::pollingLiveMatchStartFromServer(float) {
    // The answer is read as the push payload it mirrors; a failure (which a pushed payload never
    // is) is tried again rather than leaving the queue without a poll.
    retain();
    // The retain above keeps this object alive until the callback has run. The release in the
    // callback stands outside the state check, so the two balance even when the answer is ignored.
    ServerRequest::requestServer(START_POLL_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [this](WebResponse* response) {
                                     // An answer that arrives after the player has moved to
                                     // another state is dropped and schedules no further poll.
                                     if (getCurrentState() == this)
                                         pollAnswered(response);
                                     release();
                                 });
}

void StartLiveMatchScreenState::pollAnswered(WebResponse* response) {
    // A missing response, an error, a type other than JSON and empty data all count as failures.
    // The type is checked before the cast because the data pointer is taken to be a Json::Value on
    // that basis alone.
    if (response && response->getError().empty() && response->getType() == WebResponseType::JSON &&
        response->getData()) {
        // Any usable answer ends the run of failures, even one saying that no match is ready yet.
        retryDelay_ = POLL_SECONDS;
        onPollingLiveMatchStartNotificationReceived(*static_cast<const Json::Value*>(response->getData()));
        return;
    }
    // The current delay is used before it is doubled, so failures in a row wait 1.5, 3, 6, 12 and
    // then 12 seconds again.
    const float delay = retryDelay_;
    retryDelay_ = std::min(MAX_RETRY_SECONDS, retryDelay_ * 2);
    scheduler()->scheduleOnce([this](float dt) { pollingLiveMatchStartFromServer(dt); }, this, delay, POLL_KEY);
}

void StartLiveMatchScreenState::onNotificationReceived(engine::Ref* object) {
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    if (wrapper && wrapper->getValue())
        onPollingLiveMatchStartNotificationReceived(*static_cast<const Json::Value*>(wrapper->getValue()));
}

void StartLiveMatchScreenState::onPollingLiveMatchStartNotificationReceived(const Json::Value& payload) {
    // The object test comes first because jsoncpp does not allow a lookup by key on an array or a
    // plain value. A push of another kind leaves here before the unschedule, so a poll already
    // pending keeps its place.
    if (!payload.isObject() || payload["i"] != Json::Value(LIVE_START_KIND))
        return;
    // A push can arrive while a poll is pending. Dropping that poll leaves one timer at most: the
    // new one below, or none once the match is being read.
    scheduler()->unschedule(POLL_KEY, this);
    // A missing or non-boolean "s" is treated as not ready, and the next poll follows after the
    // normal 1.5 seconds, not the retry delay.
    if (!payload["s"].isBool() || !payload["s"].asBool()) {
        scheduler()->scheduleOnce([this](float dt) { pollingLiveMatchStartFromServer(dt); }, this, POLL_SECONDS,
                                  POLL_KEY);
        return;
    }
    // Stops a repeated push from starting a second read. If the read still finds the player
    // waiting, startLiveMatchQueued() registers this observer again.
    engine::NotificationCenter::getInstance()->removeObserver(
        this, PoolDeviceNotificationHelper::LIVE_PLAY_START_NOTIFICATION_RECEIVED);
    readLiveMatch();
}

void StartLiveMatchScreenState::startLiveMatchQueued(engine::Ref* object) {
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        failed(failure);
        return;
    }
    retryDelay_ = POLL_SECONDS;
    // Queued (also a read of the live match that still finds the player waiting): poll on.
    schedulePollingLiveMatchStartFromServer();
}

void StartLiveMatchScreenState::failed(WebResponse* response) {
    FailedResponse::show(getView(), response);
    // The retry is scheduled with the present delay and the doubling follows, so a first failure
    // is repeated after 1.5 seconds and the second after 3.
    retryLater(retryDelay_, reading_ ? &StartLiveMatchScreenState::readLiveMatch : &StartLiveMatchScreenState::startLiveMatch);
    retryDelay_ = std::min(MAX_RETRY_SECONDS, retryDelay_ * 2);
}

void StartLiveMatchScreenState::retryLater(float seconds, void (StartLiveMatchScreenState::*request)()) {
    // Uses a key of its own, so unscheduling the poll does not cancel a pending retry.
    scheduler()->scheduleOnce([this, request](float) { (this->*request)(); }, this, seconds, RETRY_KEY);
}

void StartLiveMatchScreenState::startLiveMatchCompletion(engine::Ref* object) {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // Observers and timers go before the opponent is shown, so that a push or a scheduled poll
    // cannot begin another read during the reveal.
    center->removeObserver(this, MatchController::HAS_UPDATED);
    center->removeObserver(this, MatchController::HAS_UPDATED_MATCH);
    center->removeObserver(this, MatchController::NO_LIVE_MATCH);
    center->removeObserver(this, PoolDeviceNotificationHelper::LIVE_PLAY_START_NOTIFICATION_RECEIVED);
    scheduler()->unschedule(POLL_KEY, this);
    scheduler()->unschedule(RETRY_KEY, this);
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        failed(failure);
        return;
    }
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    StartLiveMatchScreen* view = getView();
    if (!match || !view)
        return;
    view->addOpponent(match->getOpponentId(ServerRequest::getCurrentUser()));
    // Adding the listener after addOpponent() is early enough even for an opponent already known,
    // since the view waits 2.0 seconds before it sends the event.
    addListener(StartLiveMatchScreen::START_MATCH_ANIMATION_FINISHED,
                [](engine::EventCustom*) { changeState(FlippingCoinScreenState::getInstance()); });
}

void StartLiveMatchScreenState::noLiveMatch(engine::Ref*) {
    Player::setIsQueuedForLiveMatch(false);
    ScreenState* menu = MainScreenState::getInstance();
    // Registered before changeState(), which would otherwise announce the menu with nobody
    // listening. The message waits for that change so that it appears on the menu and not on the
    // view being left.
    observeStateChange(menu, [] {
        if (BasicScreen* screen = BasicScreen::getCurrentScreen())
            screen->showDialog(Localiser::getText(NO_OPPONENT_TEXT), BasicScreen::ERROR_DIALOG, ERROR_SECONDS, 0);
    });
    changeState(menu);
}

}  // namespace pool
