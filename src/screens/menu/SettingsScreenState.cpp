#include "screens/menu/SettingsScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

SettingsScreenState* SettingsScreenState::getInstance() {
    static SettingsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new SettingsScreenState(); });
}

SettingsScreenState::SettingsScreenState() : LeastFormState("settings", "Settings") {}

ScreenState* SettingsScreenState::leadOn() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
