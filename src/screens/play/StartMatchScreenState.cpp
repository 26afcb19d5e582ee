#include "screens/play/StartMatchScreenState.h"

#include "core/Singleton.h"

namespace pool {

StartMatchScreenState* StartMatchScreenState::getInstance() {
    static StartMatchScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchScreenState(); });
}

StartMatchScreenState::StartMatchScreenState() : LeastFormState("start_game", "New game") {}

}  // namespace pool
