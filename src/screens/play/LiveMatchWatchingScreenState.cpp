#include "screens/play/LiveMatchWatchingScreenState.h"

#include "core/Singleton.h"

namespace pool {

LiveMatchWatchingScreenState* LiveMatchWatchingScreenState::getInstance() {
    static LiveMatchWatchingScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LiveMatchWatchingScreenState(); });
}

LiveMatchWatchingScreenState::LiveMatchWatchingScreenState() : LeastFormState("gameplay", "Your opponent's live turn") {}

}  // namespace pool
