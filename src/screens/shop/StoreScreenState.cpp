#include "screens/shop/StoreScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

StoreScreenState* StoreScreenState::getInstance() {
    static StoreScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StoreScreenState(); });
}

StoreScreenState::StoreScreenState() : LeastFormState("store", "Shop") {}

ScreenState* StoreScreenState::leadOn() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
