#include "screens/play/FlippingCoinScreenState.h"

#include "core/Singleton.h"

namespace pool {

FlippingCoinScreenState* FlippingCoinScreenState::getInstance() {
    static FlippingCoinScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new FlippingCoinScreenState(); });
}

FlippingCoinScreenState::FlippingCoinScreenState() : LeastFormState("flipping_coin", "Coin toss") {}

}  // namespace pool
