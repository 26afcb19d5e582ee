/*
 * Drives the live queue from the start request to the coin toss or back to the menu.
 * startLiveMatch asks for a match; a HAS_UPDATED without a failure starts the wait, in which a
 * push and the poll both end in onPollingLiveMatchStartNotificationReceived. A positive payload
 * leads to readLiveMatch, whose answer comes back through the observers set in show. Polls and
 * repeated requests share one growing delay, retryDelay_, but have separate scheduler keys, so a
 * poll can be cancelled without touching a retry.
 */
#include "screens/play/StartLiveMatchScreenState.h"

#include <algorithm>

#include "core/Localiser.h"
#include "core/PointerWrapper.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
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

ScreenState* StartLiveMatchScreenState::show() {
    visit().begin();
    if (getCurrentScreenName() != StartLiveMatchScreen::SCREEN_NAME || !getView()) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        StartLiveMatchScreen::create()->init();
    }
    retryDelay_ = POLL_SECONDS;
    reading_ = false;
    visit().observe(MatchController::HAS_UPDATED, [this](engine::Ref* object) { startLiveMatchQueued(object); });
    visit().observe(MatchController::HAS_UPDATED_MATCH,
                    [this](engine::Ref* object) { startLiveMatchCompletion(object); });
    visit().observe(MatchController::NO_LIVE_MATCH, [this](engine::Ref* object) { noLiveMatch(object); });
    // Announced only after the observers are in place: whoever waits for this state may send the
    // start request right here, and its answer has to find them.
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
    // Remembered so that failed() repeats this request and not the read.
    reading_ = false;
    MatchController::getInstance()->startLiveMatchWithRandom();
}

void StartLiveMatchScreenState::readLiveMatch() {
    reading_ = true;
    MatchController::getInstance()->updateCurrentLiveMatchFromServer();
}

void StartLiveMatchScreenState::schedulePollingLiveMatchStartFromServer() {
    visit().observe(PoolDeviceNotificationHelper::LIVE_PLAY_START_NOTIFICATION_RECEIVED,
                    [this](engine::Ref* object) { onNotificationReceived(object); });
    scheduler()->scheduleOnce([this](float dt) { pollingLiveMatchStartFromServer(dt); }, this, POLL_SECONDS, POLL_KEY);
}

void StartLiveMatchScreenState::pollingLiveMatchStartFromServer(float) {
    // The answer is read as the push payload it mirrors; a failure (which a pushed payload never
    // is) is tried again rather than leaving the queue without a poll.
    ServerRequest::requestServer(START_POLL_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 visit().complete([this](WebResponse* response) { pollAnswered(response); }));
}

// An answer counts only when it has no error, is JSON and carries data; anything else, null
// included, is a failed poll. A failed poll waits the present delay and doubles it for the next:
// 1.5, 3, 6, 12 and then 12 s again. A usable answer puts it back to 1.5 s.
void StartLiveMatchScreenState::pollAnswered(WebResponse* response) {
    if (response && response->getError().empty() && response->getType() == WebResponseType::JSON &&
        response->getData()) {
        retryDelay_ = POLL_SECONDS;
        onPollingLiveMatchStartNotificationReceived(*static_cast<const Json::Value*>(response->getData()));
        return;
    }
    const float delay = retryDelay_;
    retryDelay_ = std::min(MAX_RETRY_SECONDS, retryDelay_ * 2);
    scheduler()->scheduleOnce([this](float dt) { pollingLiveMatchStartFromServer(dt); }, this, delay, POLL_KEY);
}

void StartLiveMatchScreenState::onNotificationReceived(engine::Ref* object) {
    // The pushed payload arrives as an untyped pointer in the wrapper, so the cast relies on the
    // sender having put a Json::Value there.
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    if (wrapper && wrapper->getValue())
        onPollingLiveMatchStartNotificationReceived(*static_cast<const Json::Value*>(wrapper->getValue()));
}

void StartLiveMatchScreenState::onPollingLiveMatchStartNotificationReceived(const Json::Value& payload) {
    // A payload of another kind, or one that is not an object, returns before the timer is
    // touched, so a poll already scheduled still runs.
    if (!payload.isObject() || payload["i"] != Json::Value(LIVE_START_KIND))
        return;
    // A push can come while a poll is still scheduled. Dropping that poll first keeps a single one
    // pending if the wait goes on, and none if it ends.
    scheduler()->unschedule(POLL_KEY, this);
    if (!payload["s"].isBool() || !payload["s"].asBool()) {
        scheduler()->scheduleOnce([this](float dt) { pollingLiveMatchStartFromServer(dt); }, this, POLL_SECONDS,
                                  POLL_KEY);
        return;
    }
    // The wait is over, so a second push must not start a second read.
    visit().forget(PoolDeviceNotificationHelper::LIVE_PLAY_START_NOTIFICATION_RECEIVED);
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
    // reading_ picks the request to repeat. The delay is used before it is doubled, so a first
    // failure is repeated after 1.5 s and not 3 s.
    retryLater(retryDelay_, reading_ ? &StartLiveMatchScreenState::readLiveMatch : &StartLiveMatchScreenState::startLiveMatch);
    retryDelay_ = std::min(MAX_RETRY_SECONDS, retryDelay_ * 2);
}

void StartLiveMatchScreenState::retryLater(float seconds, void (StartLiveMatchScreenState::*request)()) {
    scheduler()->scheduleOnce([this, request](float) { (this->*request)(); }, this, seconds, RETRY_KEY);
}

void StartLiveMatchScreenState::startLiveMatchCompletion(engine::Ref* object) {
    // The observers and timers of the wait are taken down before the answer is looked at, so that
    // no scheduled poll or retry runs behind the reveal.
    for (const char* name : {MatchController::HAS_UPDATED, MatchController::HAS_UPDATED_MATCH, MatchController::NO_LIVE_MATCH,
                             PoolDeviceNotificationHelper::LIVE_PLAY_START_NOTIFICATION_RECEIVED})
        visit().forget(name);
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
    // Registering after addOpponent is in time, since the view sends this event REVEAL_SECONDS
    // after it draws the opponent.
    addListener(StartLiveMatchScreen::START_MATCH_ANIMATION_FINISHED,
                [](engine::EventCustom*) { changeState(FlippingCoinScreenState::getInstance()); });
}

void StartLiveMatchScreenState::noLiveMatch(engine::Ref*) {
    Player::setIsQueuedForLiveMatch(false);
    ScreenState* menu = MainScreenState::getInstance();
    // The message waits for the menu's announcement because it goes on the current screen, which
    // until then is the one being left. The observer has to be set before changeState, or the
    // announcement could pass unheard.
    observeStateChange(menu, [] {
        FailedResponse::show(BasicScreen::getCurrentScreen(), Localiser::getText(NO_OPPONENT_TEXT), ERROR_SECONDS);
    });
    changeState(menu);
}

}  // namespace pool
