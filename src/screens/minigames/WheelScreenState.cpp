#include "screens/minigames/WheelScreenState.h"

#include "core/Singleton.h"
#include "model/MatchController.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"

namespace pool {

WheelScreenState* WheelScreenState::getInstance() {
    static WheelScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new WheelScreenState(); });
}

WheelScreenState::WheelScreenState() : LeastFormState(SCREEN_NAME, "Prize wheel") {}

ScreenState* WheelScreenState::leadOn() {
    MatchController::getInstance()->setCurrentMatchId(1);
    return MiniGameSelectionScreenState::getInstance();
}

}  // namespace pool
