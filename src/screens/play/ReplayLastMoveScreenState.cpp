#include "screens/play/ReplayLastMoveScreenState.h"

#include "core/Singleton.h"

namespace pool {

ReplayLastMoveScreenState* ReplayLastMoveScreenState::getInstance() {
    static ReplayLastMoveScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReplayLastMoveScreenState(); });
}

ReplayLastMoveScreenState::ReplayLastMoveScreenState() : LeastFormState("game_replay", "Replay of the last shot") {}

}  // namespace pool
