#include "screens/shop/CoinsShopScreenState.h"

#include "core/Singleton.h"

namespace pool {

CoinsShopScreenState* CoinsShopScreenState::getInstance() {
    static CoinsShopScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CoinsShopScreenState(); });
}

CoinsShopScreenState::CoinsShopScreenState() : LeastFormState("coins_shop", "Coins") {}

}  // namespace pool
