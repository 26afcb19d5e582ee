/*
 * Decides where the player goes from the not-enough-credits dialog. The shop button leads to the
 * coin shop, while closing looks up the name of the screen beneath in a table of routes. The
 * constructor enters two routes, and other controllers add theirs through setReturnRoute. Routes
 * are functions called at closing time, so each one picks its target from the state at that
 * moment.
 */
#include "screens/shop/MoreCoinsScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CueManagementScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

MoreCoinsScreenState* MoreCoinsScreenState::getInstance() {
    static MoreCoinsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MoreCoinsScreenState(); });
}

MoreCoinsScreenState::MoreCoinsScreenState() {
    routes_[CUE_COLLECTION_SCREEN] = [] { return CueManagementScreenState::getInstance(); };
    // Over the main menu only the tournament cards, which stored themselves, are returned to.
    routes_[MAIN_MENU_SCREEN] = []() -> ScreenState* {
        // The stored state is compared with the cards controller itself, so any other stored state
        // gives null and closedTo then keeps the dialog's controller.
        ScreenState* cards = KnockoutTournamentSelectionScreenState::getInstance();
        return getStoredState() == cards ? cards : nullptr;
    };
}

void MoreCoinsScreenState::setReturnRoute(const std::string& screenName, Route route) {
    if (route)
        routes_[screenName] = std::move(route);
    else
        routes_.erase(screenName);
}

void MoreCoinsScreenState::showBeneath() {
    // The avatar shop's controller finds its own view current and only reports itself shown.
    if (getCurrentScreenName() == AVATAR_SHOP_SCREEN)
        if (auto route = routes_.find(AVATAR_SHOP_SCREEN); route != routes_.end())
            if (ScreenState* avatars = route->second())
                avatars->show();
}

ScreenState* MoreCoinsScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == MoreCoinsScreen::CLOSE_BUTTON)
        return back();
    if (name == MoreCoinsScreen::SHOP_BUTTON)
        return CoinsShopScreenState::getInstance();
    return this;
}

ScreenState* MoreCoinsScreenState::closedTo() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // No current screen, a name without a route and a route that returns null all end in staying
    // here.
    auto route = current ? routes_.find(current->getScreenName()) : routes_.end();
    ScreenState* next = route != routes_.end() ? route->second() : nullptr;
    return next ? next : this;
}

}  // namespace pool
