#include "screens/play/ReplayFullGameScreenState.h"

#include "core/Singleton.h"

namespace pool {

ReplayFullGameScreenState* ReplayFullGameScreenState::getInstance() {
    static ReplayFullGameScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReplayFullGameScreenState(); });
}

ReplayFullGameScreenState::ReplayFullGameScreenState() : LeastFormState("game_replay", "Replay of the whole game") {}

}  // namespace pool
