/*
 * Routes the league information view's buttons to other states and asks for the division rewards
 * once the view has loaded. The stored previous state decides where back leads, with the pester
 * screen as the fallback.
 */
#include "screens/competition/LeagueInformationScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/GemShopScreenState.h"
#include "screens/shop/StoreScreenState.h"

namespace pool {

LeagueInformationScreenState* LeagueInformationScreenState::getInstance() {
    static LeagueInformationScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueInformationScreenState(); });
}

void LeagueInformationScreenState::viewLoaded() {
    Conference::updateDivisionRewards();
}

ScreenState* LeagueInformationScreenState::execute(engine::MenuItem* item) {
    // A null item counts as an empty name, matches no button and so leaves this state current.
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == COINS_PLUS) {
        // The coin shop's back leads to the store hub rather than here.
        CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(StoreScreenState::getInstance());
        return CoinsShopScreenState::getInstance();
    }
    // Unlike the coin branch, no return state is named here: the gem shop is handed null.
    if (name == GEMS_PLUS) {
        GemShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        return GemShopScreenState::getInstance();
    }
    return this;
}

ScreenState* LeagueInformationScreenState::back() {
    return backTo(storedStateOr(PesterScreenState::getInstance()));
}

}  // namespace pool
