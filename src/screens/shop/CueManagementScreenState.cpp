#include "screens/shop/CueManagementScreenState.h"

#include "core/Singleton.h"

namespace pool {

CueManagementScreenState* CueManagementScreenState::getInstance() {
    static CueManagementScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CueManagementScreenState(); });
}

CueManagementScreenState::CueManagementScreenState() : LeastFormState("cue_management", "Cues") {}

ScreenState* CueManagementScreenState::leadOn() {
    return storedOrHome();
}

}  // namespace pool
