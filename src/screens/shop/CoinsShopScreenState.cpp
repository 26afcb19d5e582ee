#include "screens/shop/CoinsShopScreenState.h"

#include "core/Singleton.h"

namespace pool {

CoinsShopScreenState* CoinsShopScreenState::getInstance() {
    static CoinsShopScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CoinsShopScreenState(); });
}

CoinsShopScreenState::CoinsShopScreenState() : LeastFormState("coins_shop", "Coins") {}

// Back to whoever opened the shop.
ScreenState* CoinsShopScreenState::leadOn() {
    return previousOrHome();
}

}  // namespace pool
