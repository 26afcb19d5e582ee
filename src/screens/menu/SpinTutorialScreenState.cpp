/*
 * Gives the shared tutorial controller its achievement, its content name and its way out, while
 * the base template runs the showing, the first step and the finish.
 */
#include "screens/menu/SpinTutorialScreenState.h"

#include "core/Singleton.h"
#include "model/Achievement.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

SpinTutorialScreenState* SpinTutorialScreenState::getInstance() {
    static SpinTutorialScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new SpinTutorialScreenState(); });
}

SpinTutorialScreenState::SpinTutorialScreenState()
    : TutorialScreenState(Achievement::SPIN_ACHIEVEMENT_ID, CONTENT) {}

// PesterScreenState is asked for only when nothing is stored.
ScreenState* SpinTutorialScreenState::leave() const {
    ScreenState* stored = getStoredState();
    return stored ? stored : PesterScreenState::getInstance();
}

}  // namespace pool
