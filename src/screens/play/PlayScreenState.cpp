#include "screens/play/PlayScreenState.h"

#include "core/Singleton.h"

namespace pool {

PlayScreenState* PlayScreenState::getInstance() {
    static PlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PlayScreenState(); });
}

PlayScreenState::PlayScreenState() : LeastFormState("gameplay", "Your turn") {}

}  // namespace pool
