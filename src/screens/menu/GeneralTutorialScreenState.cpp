#include "screens/menu/GeneralTutorialScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

GeneralTutorialScreenState* GeneralTutorialScreenState::getInstance() {
    static GeneralTutorialScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new GeneralTutorialScreenState(); });
}

GeneralTutorialScreenState::GeneralTutorialScreenState() : LeastFormState("gameplay_tutorial", "Gameplay tutorial") {}

bool GeneralTutorialScreenState::shouldShow() {
    return false;
}

ScreenState* GeneralTutorialScreenState::leadOn() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
