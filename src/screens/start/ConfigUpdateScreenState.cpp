/*
 * Decides whether a return to the game leads to a refresh, and runs that refresh. getNextState()
 * gives back the current controller or this one; show() resets the counters and builds the view,
 * whose loaded callback starts the steps. Open steps are counted in stepsRemaining and end in
 * dataUpdateCompleted(), which picks the next controller when the count is back at zero. A live
 * match reported by the configuration answer is kept in liveMatchId until then and takes
 * precedence over the other routes.
 */
#include "screens/start/ConfigUpdateScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "model/ConfigUpdate.h"
#include "model/MatchController.h"
#include "model/WallClock.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/start/FirstScreenState.h"

namespace pool {

ConfigUpdateScreenState* ConfigUpdateScreenState::getInstance() {
    static ConfigUpdateScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ConfigUpdateScreenState(); });
}

ScreenState* ConfigUpdateScreenState::getNextState() {
    if (shouldForceCheckUpdates) {
        // A forced refresh leaves shouldCheckUpdates alone, so a skip that was asked for earlier
        // still applies to the return after this one.
        shouldForceCheckUpdates = false;
        return this;
    }
    ScreenState* current = getCurrentState();
    // Starts false, so the first return after launch never refreshes unless forced.
    if (!shouldCheckUpdates) {
        shouldCheckUpdates = true;
        return current;
    }
    if (current == FirstScreenState::getInstance())
        return current;
    // Whole seconds are compared, and strictly: a check exactly CONFIG_UPDATE_DURATION seconds old
    // already leads to a refresh.
    const time_t lastCheck = ConfigUpdate::getInstance()->getLastCheckConfigUpdateTime().tv_sec;
    if (getWallClock().tv_sec - lastCheck < ConfigUpdate::CONFIG_UPDATE_DURATION)
        return current;
    return this;
}

ScreenState* ConfigUpdateScreenState::show() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    visit().begin();
    stepsRemaining = 0;
    configurationDone = false;
    routed = false;

    // The main menu without a menu layer, under the wait dialog.
    MainScreen* view = MainScreen::create();
    view->loadedCallback = visit().complete([this] { viewDisplayed(); });
    view->init();
    liveMatchId = MatchController::NO_MATCH_ID;
    return this;
}

void ConfigUpdateScreenState::viewDisplayed() {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);

    startStoreItemsStep();

    // The configuration: its own answer, never a package's "config_has_updated".
    ++stepsRemaining;
    ConfigUpdate::getInstance()->checkConfigUpdates(visit().complete([this](int liveMatch) {
        if (liveMatch != MatchController::NO_MATCH_ID)
            liveMatchId = liveMatch;
        configurationDone = true;
        dataUpdateCompleted();
    }));
}

void ConfigUpdateScreenState::dataUpdateCompleted() {
    --stepsRemaining;
    // The count can reach zero before the configuration step is added, when an earlier step ends
    // at once; configurationDone holds the routing back then. With two steps open, the first
    // answer leaves 1 and returns, the second leaves 0 and routes.
    if (stepsRemaining > 0 || routed || !configurationDone)
        return;
    routed = true;
    if (liveMatchId != MatchController::NO_MATCH_ID) {
        resumeLiveMatch();
        return;
    }
    routeWithoutLiveMatch(nullptr);
}

void ConfigUpdateScreenState::routeWithoutLiveMatch(const Callback& extra) {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideAllDialogs(0);
    Callback waiter;
    ScreenState* next = getTournamentOrQueueState(waiter);
    if (!next)
        next = ReportScreenState::getInstance();
    changeStateWithWaiter(next, bothWaiters(waiter, extra));
}

ScreenState* ConfigUpdateScreenState::getStateWithoutMatch() {
    return ReportScreenState::getInstance();
}

void ConfigUpdateScreenState::beforeLiveRouting() {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideAllDialogs(0);
}

}  // namespace pool
