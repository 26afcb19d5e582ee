#include "screens/shop/GemShopScreenState.h"

#include "core/Singleton.h"

namespace pool {

GemShopScreenState* GemShopScreenState::getInstance() {
    static GemShopScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new GemShopScreenState(); });
}

GemShopScreenState::GemShopScreenState() : LeastFormState("gem_shop", "Gems") {}

// Back to whoever opened the shop.
ScreenState* GemShopScreenState::leadOn() {
    return previousOrHome();
}

}  // namespace pool
