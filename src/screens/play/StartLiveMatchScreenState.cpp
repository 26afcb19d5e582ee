#include "screens/play/StartLiveMatchScreenState.h"

#include "core/Singleton.h"

namespace pool {

StartLiveMatchScreenState* StartLiveMatchScreenState::getInstance() {
    static StartLiveMatchScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartLiveMatchScreenState(); });
}

StartLiveMatchScreenState::StartLiveMatchScreenState() : LeastFormState("player_matching", "Looking for an opponent") {}

}  // namespace pool
