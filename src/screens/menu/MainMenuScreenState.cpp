/*
 * Shows the main menu for the controllers derived from it and routes the buttons they share.
 * show() either builds a new MainScreen, whose layer is hosted later by its loaded callback, or
 * works at once on the one shown. Derived controllers supply the layer and hook into the steps
 * after it.
 */
#include "screens/menu/MainMenuScreenState.h"

#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "screens/competition/AchievementScreenState.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/SettingsScreenState.h"
#include "screens/shop/CreditsShopScreenState.h"
#include "screens/shop/StoreScreenState.h"
#include "screens/social/PlayerStatsScreenState.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"

namespace pool {

MainScreen* MainMenuScreenState::getMainScreen() {
    if (getCurrentScreenName() != MainScreen::SCREEN_NAME)
        return nullptr;
    // Least forms of other controllers may still show a plain view under the same name.
    return dynamic_cast<MainScreen*>(BasicScreen::getCurrentScreen());
}

ScreenState* MainMenuScreenState::show() {
    visit().begin();
    // Force-show counts as no menu being shown, so a new view is built; the flag is cleared once
    // read and serves a single show().
    MainScreen* shown = shouldForceShow() ? nullptr : getMainScreen();
    setShouldForceShow(false);
    if (!shown) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        MainScreen* screen = MainScreen::create();
        // Keeps the controller alive until the view has loaded. The screen is captured as a plain
        // pointer, since a counted one held in its own callback would keep it alive in a cycle.
        engine::RefPtr<MainMenuScreenState> self(this);
        // Set before init(), which starts the loading this callback waits for.
        screen->loadedCallback = [self, screen] { self->hostLayer(screen, true); };
        screen->init();
        return this;
    }
    MenuLayer* layer = shown->getLayer();
    // Layers are told apart by screen name; a menu without a layer is treated like one hosting
    // another.
    if (layer && layer->getScreenName() == layerName())
        layerShownAgain();
    else
        hostLayer(shown, false);
    return this;
}

void MainMenuScreenState::hostLayer(MainScreen* screen, bool newView) {
    screen->addLayer(createLayer());
    // Before menuShown(), so the match list, for one, has begun its refresh by the time the state
    // change is posted.
    layerHosted(newView);
    menuShown();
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
        // A player without a division gets the league's information page instead, with the current
        // state stored to return to.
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
