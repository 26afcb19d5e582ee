/*
 * Covers a lost connection: a wait dialog goes over the current screen, and the disconnected view
 * follows only if the loss outlasts a delay. The RECONNECTED event, the button and a return to the
 * foreground all lead to hide(), the latter two through a connection check in reconnect(). hide()
 * picks the controller to go on with from previousState, the current match and the live queue, and
 * cancels the timer that show() started.
 */
#include "screens/start/NetworkDownScreenState.h"

#include <stdlib.h>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "core/DisplayHelper.h"
#include "net/platform/NetworkHelper.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "screens/start/SplashScreenState.h"

namespace pool {

namespace {
const char* const SHOW_SCREEN_KEY = "network_down_show_screen";
const char* const HIDE_DIALOG_KEY = "network_down_hide_dialog";
}  // namespace

NetworkDownScreenState* NetworkDownScreenState::getInstance() {
    static NetworkDownScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new NetworkDownScreenState(); });
}

ScreenState* NetworkDownScreenState::show() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    // Scheduled with this controller as target, so that hide() can cancel it; a connection that
    // returns before SHOW_SCREEN_SECONDS have passed never brings up the disconnected view.
    engine::Director::getInstance()->getScheduler()->schedule([this](float delta) { showScreen(delta); }, this,
                                                              SHOW_SCREEN_SECONDS, false, SHOW_SCREEN_KEY);
    return this;
}

void NetworkDownScreenState::showScreen(float) {
    // viewLoaded() sets the name compared here, so a further call while the view is up does not
    // build it again.
    if (getCurrentScreenName() != NetworkDownScreen::SCREEN_NAME)
        showNewView();
}

void NetworkDownScreenState::viewLoaded() {
    setCurrentScreenName(NetworkDownScreen::SCREEN_NAME);
    DisplayHelper::hideWebPage();
}

ScreenState* NetworkDownScreenState::showImmediate() {
    showScreen(0);
    return this;
}

void NetworkDownScreenState::addCustomObservers() {
    addListener(RECONNECTED, [this](engine::EventCustom*) { hide(); });
}

ScreenState* NetworkDownScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == NetworkDownScreen::BUTTON)
        return reconnect();
    return this;
}

void NetworkDownScreenState::didEnterForeground() {
    ScreenState::didEnterForeground();
    changeState(reconnect());
}

ScreenState* NetworkDownScreenState::reconnect() {
    if (NetworkHelper::getConnectionStatus() != CONNECTION_NOT_CONNECTED)
        return hide();
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view) {
        view->showDialog(Localiser::getText(RECONNECT_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
        // 1, 2 or 3 whole seconds, so that a press looks like an attempt.
        const long wait = (lrand48() % 3000 + 1000) / 1000;
        // The division is between integers: a remainder of 2750 gives 3750 / 1000 = 3. The target
        // is the view, so the cancelling in hide(), which names this controller, leaves this timer
        // alone.
        engine::Director::getInstance()->getScheduler()->scheduleOnce([view](float delta) { view->hideDialog(delta); },
                                                                      view, static_cast<float>(wait), HIDE_DIALOG_KEY);
    }
    return this;
}

ScreenState* NetworkDownScreenState::hide() {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideDialog(0);
    // Kept in a local, since the member is cleared before the choice below reads it.
    ScreenState* previous = previousState;
    // Used once: a later loss stores its own, and a stale one must not bring back an old screen.
    previousState = nullptr;
    Match* match = MatchController::getInstance()->getCurrentMatch();
    ScreenState* next = nullptr;
    // The order matters: without a previous controller the game starts over at the splash screen,
    // and a player who came from the main menu goes to the report controller even while queued for
    // a live match.
    if (!previous) {
        next = SplashScreenState::getInstance();
    } else if (previous == MainScreenState::getInstance()) {
        next = ReportScreenState::getInstance();
    } else if ((match && match->isLiveMatch()) || Player::isQueuedForLiveMatch()) {
        // Set before the change, so that the controller finds the flag when it is entered.
        ConfigUpdateScreenState::getInstance()->setShouldForceCheckUpdates(true);
        next = ConfigUpdateScreenState::getInstance();
    } else {
        next = previous;
    }
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    MatchController::getInstance()->forceInvalidate();
    // Changed here and not left to the caller, because the RECONNECTED listener drops the returned
    // state.
    changeState(next);
    return next;
}

}  // namespace pool
