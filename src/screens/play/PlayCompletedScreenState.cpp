#include "screens/play/PlayCompletedScreenState.h"

#include "core/Singleton.h"

namespace pool {

PlayCompletedScreenState* PlayCompletedScreenState::getInstance() {
    static PlayCompletedScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PlayCompletedScreenState(); });
}

PlayCompletedScreenState::PlayCompletedScreenState() : LeastFormState("gameplay", "Waiting for your opponent") {}

}  // namespace pool
