#include "screens/play/ReplayOpponentScreenState.h"

#include "core/Singleton.h"

namespace pool {

ReplayOpponentScreenState* ReplayOpponentScreenState::getInstance() {
    static ReplayOpponentScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReplayOpponentScreenState(); });
}

ReplayOpponentScreenState::ReplayOpponentScreenState() : LeastFormState("game_replay", "Replay of your opponent's turn") {}

void ReplayOpponentScreenState::showWhenReady() {
    setShouldForceShow(true);
    changeState(this);
}

}  // namespace pool
