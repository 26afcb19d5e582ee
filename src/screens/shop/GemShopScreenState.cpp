/*
 * Supplies the gem-specific parts of the shared credits shop controller: the names it is
 * constructed with, the view it puts up and the coin shop as the other shop its plus button leads
 * to.
 */
#include "screens/shop/GemShopScreenState.h"

#include "core/Singleton.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CreditsShopScreen.h"

namespace pool {

GemShopScreenState* GemShopScreenState::getInstance() {
    static GemShopScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new GemShopScreenState(); });
}

GemShopScreenState::GemShopScreenState() : CreditsShopScreenState(GemShopScreen::NAMES) {}

CreditsShopScreen* GemShopScreenState::makeView() const {
    return GemShopScreen::create();
}

CreditsShopScreenState* GemShopScreenState::otherShop() const {
    return CoinsShopScreenState::getInstance();
}

}  // namespace pool
