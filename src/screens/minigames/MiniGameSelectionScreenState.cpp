/*
 * Turns the buttons of the mini game choice into the controller to go to next: the wheel, the
 * skill shot or, on back, the main menu's.
 */
#include "screens/minigames/MiniGameSelectionScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/minigames/ReboundShotScreenState.h"
#include "screens/minigames/WheelScreenState.h"

namespace pool {

MiniGameSelectionScreenState* MiniGameSelectionScreenState::getInstance() {
    static MiniGameSelectionScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameSelectionScreenState(); });
}

ScreenState* MiniGameSelectionScreenState::execute(engine::MenuItem* item) {
    // A null item gives an empty name, which matches no button, so this state is returned and the
    // screen stays.
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == PRIZE_WHEEL_BUTTON)
        return WheelScreenState::getInstance();
    if (name == SKILL_SHOT_BUTTON)
        return ReboundShotScreenState::getInstance();
    return this;
}

ScreenState* MiniGameSelectionScreenState::back() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
