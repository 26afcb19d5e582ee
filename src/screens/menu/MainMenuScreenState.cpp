/*
 * Puts a menu layer on screen and routes the buttons that the menu's layers share. showMenuWith
 * either reuses the main menu on screen or builds another, and calls makeLayer only when a layer
 * is really needed. execute answers with the controller to go to, and with the current one for a
 * null item or an unrouted name.
 */
#include "screens/menu/MainMenuScreenState.h"

#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "screens/competition/AchievementScreenState.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/MenuLayer.h"
#include "screens/menu/SettingsScreenState.h"
#include "screens/shop/CreditsShopScreenState.h"
#include "screens/shop/StoreScreenState.h"
#include "screens/social/PlayerStatsScreenState.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"

namespace pool {

void MainMenuScreenState::showMenuWith(const std::string& layerName, const std::function<MenuLayer*()>& makeLayer,
                                       const std::function<void()>& layerAdded) {
    MainScreen* shown = shouldForceShow() ? nullptr : MainScreenState::getMainScreen();
    // Read first, then cleared: a force-show request causes one rebuild, even over a main menu
    // already on screen, and does not linger for the next call.
    setShouldForceShow(false);
    if (!shown) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        MainScreen* screen = MainScreen::create();
        // The counted reference keeps this controller alive until loading is done. The screen is
        // captured as a bare pointer, since a counted one inside its own callback would form a
        // cycle.
        engine::RefPtr<MainMenuScreenState> self(this);
        screen->loadedCallback = [self, screen, makeLayer, layerAdded] {
            screen->addLayer(makeLayer());
            if (layerAdded)
                layerAdded();
            self->postStateChangedNotification();
        };
        screen->init();
        return;
    }
    MenuLayer* layer = shown->getLayer();
    // With the wanted layer already hosted, neither makeLayer nor layerAdded runs, yet the state
    // change is still posted.
    if (!layer || layer->getScreenName() != layerName) {
        shown->addLayer(makeLayer());
        if (layerAdded)
            layerAdded();
    }
    postStateChangedNotification();
}

ScreenState* MainMenuScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == SHOP_BUTTON) {
        storeState(this);
        return StoreScreenState::getInstance();
    }
    if (ScreenState* shop = creditShopForPlusButton(name))
        return shop;
    if (name == SETTINGS_BUTTON)
        return SettingsScreenState::getInstance();
    if (name == PROFILE_BUTTON)
        return PlayerStatsScreenState::getInstance();
    if (name == ACHIEVEMENTS_BUTTON) {
        storeCurrentState();
        return AchievementScreenState::getInstance();
    }
    if (name == LEAGUE_BUTTON) {
        if (Player::getCurrentPlayer()->getDivisionId() != Conference::NO_DIVISION)
            return LeagueScreenState::getInstance();
        storeCurrentState();
        return LeagueInformationScreenState::getInstance();
    }
    if (name == FRIENDS_BUTTON || name == FRIEND_BUTTON) {
        storeCurrentState();
        return StartMatchWithFacebookScreenState::getInstance();
    }
    return getCurrentState();
}

}  // namespace pool
