/*
 * Leads into the main menu along one of two paths. With the menu already current, the due
 * refreshes start and the next state is chosen at once. Otherwise a new main screen is loaded
 * first, and the same work runs in its loaded callback.
 */
#include "screens/menu/ReportScreenState.h"

#include "core/Singleton.h"
#include "model/Achievement.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/MainLayer.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"

namespace pool {

ReportScreenState* ReportScreenState::getInstance() {
    static ReportScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReportScreenState(); });
}

void ReportScreenState::startDueRefreshes() {
    Achievement::updateAchievementsIfDue();
    MatchController* matches = MatchController::getInstance();
    // Only an invalidated match list is read again; any other status leaves it alone.
    if (matches->getStatus() == MatchController::INVALID)
        matches->updateDataFromServer(nullptr);
}

ScreenState* ReportScreenState::show() {
    if (getCurrentScreenName() != MAIN_MENU_SCREEN) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        MainScreen* screen = MainScreen::create();
        setCurrentScreenName(MAIN_MENU_SCREEN);
        // The reference keeps this state alive until the screen has loaded.
        engine::RefPtr<ReportScreenState> self(this);
        // Set before init(), so that it is in place whenever the loading ends.
        screen->loadedCallback = [self, screen] {
            startDueRefreshes();
            screen->addLayer(MainLayer::create());
            // Something else may have taken over while the menu loaded (a lost connection).
            if (getCurrentState() == self.get())
                self->showNextScreenState();
            self->postStateChangedNotification();
        };
        screen->init();
        // The next state is not known before the menu has loaded, so this one stays current until
        // the callback.
        return this;
    }
    startDueRefreshes();
    ScreenState* next = showNextScreenState();
    postStateChangedNotification();
    return next;
}

ScreenState* ReportScreenState::showNextScreenState() {
    ScreenState* next = MainScreenState::getInstance();
    if (Player::hasLevelledUp()) {
        LevelUpDialogScreenState* levelUp = LevelUpDialogScreenState::getInstance();
        // The main menu is stored as the state to return to once the level-up dialog closes.
        levelUp->storeCurrentStateAsPreviousState(next);
        next = levelUp;
    }
    changeState(next);
    return next;
}

}  // namespace pool
