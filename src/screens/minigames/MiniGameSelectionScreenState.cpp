#include "screens/minigames/MiniGameSelectionScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

MiniGameSelectionScreenState* MiniGameSelectionScreenState::getInstance() {
    static MiniGameSelectionScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameSelectionScreenState(); });
}

MiniGameSelectionScreenState::MiniGameSelectionScreenState() : LeastFormState("mini_game_selection", "Mini games") {}

ScreenState* MiniGameSelectionScreenState::leadOn() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
