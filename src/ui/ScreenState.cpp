/*
 * Switches between screen controllers and routes system-wide events to the current one.
 * changeState strips the outgoing controller of its observers, listeners and timers, arms the next
 * one, shows it and logs the screen name. Network and server events arrive through the listeners
 * set by addListeners, and their handlers look up a named controller and go through changeState
 * again. A controller can also wait for another's completion event, which is how the
 * session-expired dialog comes after the first screen. The current and stored controllers, the
 * name registry and the screen name are statics shared by them all.
 */
#include "ui/ScreenState.h"

#include <map>
#include <string>

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/Event.h"
#include "engine/event/NotificationCenter.h"
#include "net/ServerRequest.h"
#include "net/WebRequest.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/NetworkHelper.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {

// Analytics destination of screen views.
constexpr int SCREEN_VIEW_DESTINATION = 2;
const char* const SESSION_EXPIRED_TEXT = "msg_session_expired";
constexpr float SESSION_EXPIRED_SECONDS = 3.0f;

ScreenState* currentState = nullptr;
ScreenState* storedState = nullptr;
std::string currentScreenName;
std::map<std::string, ScreenState*> states;
bool shouldListenToNetworkChange = true;
ScreenState::Callback openedFromNotification;

// Looking a name up registers it with no controller, as the registry always has.
ScreenState* registered(const char* name) {
    return states[name];
}

}  // namespace

ScreenState::~ScreenState() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    // The statics are plain pointers and hold no reference, so they must be cleared before this
    // object is gone.
    if (currentState == this)
        currentState = nullptr;
    if (storedState == this)
        storedState = nullptr;
}

ScreenState* ScreenState::show() {
    return this;
}

ScreenState* ScreenState::execute(engine::MenuItem*) {
    return this;
}

ScreenState* ScreenState::back() {
    // A disabled view has a dialog up: the back key then does nothing.
    BasicScreen* view = BasicScreen::getCurrentScreen();
    // Without a view the key does nothing here, whereas backTo goes on to the next controller in
    // that case.
    if (view && view->isEnabled())
        engine::Director::getInstance()->end();
    return this;
}

ScreenState* ScreenState::backTo(ScreenState* next) {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    return view && !view->isEnabled() ? this : next;
}

ScreenState* ScreenState::storedStateOr(ScreenState* fallback) {
    ScreenState* stored = getStoredState();
    // This controller is ruled out as a target because changing to the current one would normally
    // do nothing.
    return stored && stored != this ? stored : fallback;
}

void ScreenState::didEnterBackground() {}

void ScreenState::didEnterForeground() {}

void ScreenState::addCustomObservers() {}

void ScreenState::changeState(ScreenState* next) {
    if (!next)
        return;
    // Asking for the current controller again is a no-op unless a forced show was requested, which
    // then rebuilds it in place.
    if (next == currentState && !next->forceShow)
        return;

    if (ScreenState* current = currentState) {
        // A forced show of the same controller skips this, since its screen is not going away.
        if (current != next)
            current->left();
        engine::NotificationCenter::getInstance()->removeAllObservers(current);
        current->removeAllListeners();
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(current);
        // A wait set up just before leaving survives the removal of the listeners.
        if (current->stateChangeCallback) {
            // A non-empty callback marks a wait still pending. Its listener was just removed with
            // the others, so it is added again for the same observed controller.
            Callback callback = current->stateChangeCallback;
            current->observeStateChange(current->observedState, callback);
        }
    }

    // Listeners go on before show so that events raised while the screen is being built are heard.
    // This call also reads forceShow, so the flag may be cleared only afterwards.
    addListeners(next);
    // Until show returns, currentState is still the controller being left, so code run inside show
    // can record it as the previous one.
    currentState = next->show();
    next->forceShow = false;

    // Looked up after show, which may have put a new view on screen. A view with an empty name
    // logs nothing and leaves the recorded name alone.
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (!view)
        return;
    std::string name = view->getScreenName();
    if (name.empty())
        return;
    currentScreenName = name;
    AnalyticsHelper::log(SCREEN_VIEW_DESTINATION, name, nullptr);
}

ScreenState* ScreenState::getCurrentState() {
    return currentState;
}

ScreenState* ScreenState::getStoredState() {
    return storedState;
}

void ScreenState::storeCurrentState() {
    storedState = currentState;
}

void ScreenState::storeState(ScreenState* state) {
    storedState = state;
}

std::string ScreenState::getCurrentScreenName() {
    return currentScreenName;
}

void ScreenState::setCurrentScreenName(const std::string& name) {
    currentScreenName = name;
}

void ScreenState::setScreenState(const std::string& name, ScreenState* state) {
    states[name] = state;
}

ScreenState* ScreenState::getScreenState(const std::string& name) {
    auto it = states.find(name);
    return it == states.end() ? nullptr : it->second;
}

void ScreenState::setShouldListentoNetworkChange(bool listen) {
    shouldListenToNetworkChange = listen;
}

bool ScreenState::getShouldListenToNetworkChange() {
    return shouldListenToNetworkChange;
}

void ScreenState::setOpenFromNotificationHandler(const Callback& handler) {
    openedFromNotification = handler;
}

void ScreenState::willEnterForeground() {
    NotificationQueue::pushEvent(WILL_ENTER_FOREGROUND, nullptr, false);
}

void ScreenState::addListeners(ScreenState* state) {
    // Starting from none keeps a controller that is shown again from hearing the same event twice.
    state->removeAllListeners();
    state->addCustomObservers();

    state->addListener(WebRequest::AUTHENTICATION_FAILED,
                       [state](engine::EventCustom*) { state->handleAuthenticationFailure(); });
    if (shouldListenToNetworkChange)
        state->addListener(NetworkHelper::NETWORK_STATUS_CHANGED,
                           [](engine::EventCustom*) { handleNetworkStatusChange(); });
    state->addListener(DeviceNotificationHelper::APP_OPENED_FROM_NOTIFICATION,
                       [](engine::EventCustom*) { handleOpenFromNotification(); });
    state->addListener(ServerRequest::SERVER_MAINTENANCE, [](engine::EventCustom* event) {
        handleServerMaintenance(static_cast<WebResponse*>(event->getUserData()));
    });
    state->addListener(ServerRequest::SERVER_UP, [](engine::EventCustom*) { handleServerUnreachable(); });
    state->addListener(ServerRequest::SERVER_UNREACHABLE,
                       [](engine::EventCustom*) { handleServerUnreachable(); });
    state->addListener(ServerRequest::UPDATE_REQUIRED, [](engine::EventCustom*) { handleUpdateRequired(); });
    state->addListener(ServerRequest::VERSION_VALID,
                       [state](engine::EventCustom*) { state->didEnterForeground(); });

    // A forced show starts with no recorded name, so a view without one does not leave the earlier
    // name standing.
    if (state->forceShow)
        currentScreenName.clear();
}

void ScreenState::handleNetworkStatusChange() {
    // A regained connection only queues an event and switches nothing; leaving the network-down
    // screen is up to whoever listens. Any other status counts as a loss.
    if (NetworkHelper::getConnectionStatus() == CONNECTION_CONNECTED) {
        NotificationQueue::pushEvent(RECONNECTED, nullptr, false);
        return;
    }
    // Null when nothing is registered under the name; changeState then ignores the call. A
    // repeated loss while this controller is current keeps the previousState of the first one.
    ScreenState* networkDown = registered(NETWORK_DOWN_STATE);
    // Only a screen of the game is worth returning to, not another connection screen: lost there,
    // the return goes through the whole start-up, never to a screen stored by an earlier loss.
    if (networkDown && currentState != networkDown) {
        const bool connectionScreen =
            currentState == registered(SERVER_DOWN_STATE) || currentState == registered(SERVER_UNREACHABLE_STATE);
        networkDown->previousState = connectionScreen ? nullptr : currentState;
    }
    changeState(networkDown);
}

void ScreenState::handleServerMaintenance(WebResponse*) {
    // A missing connection explains a silent server better, so it takes precedence and leads to
    // the network-down screen.
    if (NetworkHelper::getConnectionStatus() == CONNECTION_NOT_CONNECTED) {
        handleNetworkStatusChange();
        return;
    }
    // show runs here even when this controller is already current and changeState returns early.
    // Otherwise changeState calls show again on the controller returned, so it must bear running
    // twice in a row.
    if (ScreenState* serverDown = registered(SERVER_DOWN_STATE))
        changeState(serverDown->show());
}

void ScreenState::handleServerUnreachable() {
    if (NetworkHelper::getConnectionStatus() == CONNECTION_NOT_CONNECTED) {
        handleNetworkStatusChange();
        return;
    }
    if (ScreenState* unreachable = registered(SERVER_UNREACHABLE_STATE))
        changeState(unreachable->show());
}

void ScreenState::handleUpdateRequired() {
    changeState(registered(UPDATE_REQUIRED_STATE));
}

void ScreenState::handleOpenFromNotification() {
    if (ServerRequest::getCurrentUser() != ServerRequest::NO_USER && openedFromNotification)
        openedFromNotification();
}

// There is one wait per controller: a second call replaces the callback and the observed
// controller. The event carries the controller that posted it, and the comparison ignores
// completions from others.
void ScreenState::observeStateChange(ScreenState* state, const Callback& callback) {
    stateChangeCallback = callback;
    observedState = state;
    addListener(STATE_CHANGE_COMPLETED, [this, state](engine::EventCustom* event) {
        if (event->getUserData() == state)
            stateChangeCompleted();
    });
}

void ScreenState::postStateChangedNotification() {
    NotificationQueue::pushEvent(STATE_CHANGE_COMPLETED, this, true);
}

void ScreenState::stateChangeCompleted() {
    removeListener(STATE_CHANGE_COMPLETED);
    // Taken out first: the callback may set up a new wait, which is cleared all the same.
    Callback callback = stateChangeCallback;
    if (callback)
        callback();
    // Clearing the callback ends the wait; left set, changeState would arm it again when this
    // controller is left.
    stateChangeCallback = nullptr;
    observedState = nullptr;
}

void ScreenState::storeCurrentStateAsPreviousState(ScreenState* state) {
    previousState = state ? state : currentState;
}

void ScreenState::handleAuthenticationFailure() {
    // Read before the relogin, which may change the signed-in user; the answer is compared with
    // this id.
    int userId = ServerRequest::getCurrentUser();
    std::string registrationId = DeviceNotificationHelper::getRegistrationId();
    // Without a registration id no relogin can be tried. Passing NO_USER fails the comparison
    // below and leads straight to the first screen.
    if (registrationId.empty()) {
        handleReloginFailure(ServerRequest::NO_USER);
        return;
    }
    // Whatever the answer, the relogin's outcome is judged by the session it leaves.
    ServerRequest::loginWithDeviceRegId([this, userId](WebResponse*) { handleReloginFailure(userId); });
}

void ScreenState::handleReloginFailure(int userId) {
    // Only the same user signed in again may stay on the screen. If user 7's session expired and
    // the relogin leaves 7 logged in, nothing changes; if it leaves user 9 or nobody, the first
    // screen is shown.
    if (userId != ServerRequest::NO_USER && ServerRequest::isLoggedIn() &&
        ServerRequest::getCurrentUser() == userId)
        return;
    ScreenState* firstScreen = registered(AUTHENTICATION_FAILURE_STATE);
    // The dialog waits for the first screen to be shown; the wait survives the change below.
    observeStateChange(firstScreen, [] {
        // Looked up when the wait ends, not when it is set, so the dialog opens on the view that
        // is then current.
        if (BasicScreen* view = BasicScreen::getCurrentScreen())
            view->showDialog(Localiser::getText(SESSION_EXPIRED_TEXT), BasicScreen::SUCCESS_DIALOG,
                             SESSION_EXPIRED_SECONDS, 0);
    });
    // Must follow observeStateChange: the first screen may post its completion from within show,
    // and a wait set up later would miss it.
    changeState(firstScreen);
}

void ScreenState::resetForTests() {
    currentState = nullptr;
    storedState = nullptr;
    currentScreenName.clear();
    // Drops the pointers only; no controller is released, and their own fields keep their values.
    states.clear();
    shouldListenToNetworkChange = true;
    openedFromNotification = nullptr;
}

namespace {
const StaticReset processReset(ResetLayer::SCREENS, &ScreenState::resetForTests);
}  // namespace

}  // namespace pool
