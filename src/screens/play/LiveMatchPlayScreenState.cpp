#include "screens/play/LiveMatchPlayScreenState.h"

#include "core/Singleton.h"

namespace pool {

LiveMatchPlayScreenState* LiveMatchPlayScreenState::getInstance() {
    static LiveMatchPlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LiveMatchPlayScreenState(); });
}

LiveMatchPlayScreenState::LiveMatchPlayScreenState() : LeastFormState("gameplay", "Your live turn") {}

}  // namespace pool
