#include "screens/shop/CueManagementScreenState.h"

#include "core/Singleton.h"

namespace pool {

CueManagementScreenState* CueManagementScreenState::getInstance() {
    static CueManagementScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CueManagementScreenState(); });
}

CueManagementScreenState::CueManagementScreenState() : LeastFormState("cue_management", "Cues") {}

ScreenState* CueManagementScreenState::leadOn() {
    if (ScreenState* stored = getStoredState(); stored && stored != this)
        return stored;
    return LeastFormState::leadOn();
}

}  // namespace pool
