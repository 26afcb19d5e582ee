/*
 * Ties the shared credits shop to coins: it passes on the coin names, makes the coin view and
 * gives the gem shop as the other shop.
 */
#include "screens/shop/CoinsShopScreenState.h"

#include "core/Singleton.h"
#include "screens/shop/CreditsShopScreen.h"
#include "screens/shop/GemShopScreenState.h"

namespace pool {

CoinsShopScreenState* CoinsShopScreenState::getInstance() {
    static CoinsShopScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CoinsShopScreenState(); });
}

// The base compares the address of its names with that of the view's, so both must use this same
// NAMES object, not a copy.
CoinsShopScreenState::CoinsShopScreenState() : CreditsShopScreenState(CoinsShopScreen::NAMES) {}

CreditsShopScreen* CoinsShopScreenState::makeView() const {
    return CoinsShopScreen::create();
}

CreditsShopScreenState* CoinsShopScreenState::otherShop() const {
    return GemShopScreenState::getInstance();
}

}  // namespace pool
