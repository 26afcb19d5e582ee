/*
 * Maps the hub's buttons to the controllers of the shops and arranges the way back before handing
 * over. The returned state is the one to switch to, and returning this object means staying on the
 * hub.
 */
#include "screens/shop/StoreScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/AvatarScreenState.h"
#include "screens/shop/BoostShopScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CueManagementScreenState.h"
#include "screens/shop/GemShopScreenState.h"

namespace pool {

StoreScreenState* StoreScreenState::getInstance() {
    static StoreScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StoreScreenState(); });
}

ScreenState* StoreScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    // The cue collection returns through the shared stored state, so it is handled apart from the
    // four shops, which are each given their previous state directly.
    if (name == StoreScreen::CUES_BUTTON) {
        storeCurrentState();
        return CueManagementScreenState::getInstance();
    }
    ScreenState* shop = nullptr;
    if (name == StoreScreen::COINS_BUTTON)
        shop = CoinsShopScreenState::getInstance();
    else if (name == StoreScreen::GEMS_BUTTON)
        shop = GemShopScreenState::getInstance();
    else if (name == StoreScreen::AVATARS_BUTTON)
        shop = AvatarScreenState::getInstance();
    else if (name == StoreScreen::BOOSTS_BUTTON)
        shop = BoostShopScreenState::getInstance();
    // A null item or an unknown name matches no shop, and nothing is stored.
    if (!shop)
        return this;
    shop->storeCurrentStateAsPreviousState(nullptr);
    return shop;
}

ScreenState* StoreScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // A disabled screen, for instance one waiting behind a dialog, holds the player here.
    if (current && !current->isEnabled())
        return this;
    return PesterScreenState::getInstance();
}

}  // namespace pool
