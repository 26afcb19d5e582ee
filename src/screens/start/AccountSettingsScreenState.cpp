#include "screens/start/AccountSettingsScreenState.h"

#include "core/Singleton.h"

namespace pool {

AccountSettingsScreenState* AccountSettingsScreenState::getInstance() {
    static AccountSettingsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AccountSettingsScreenState(); });
}

AccountSettingsScreenState::AccountSettingsScreenState() : LeastFormState("account_settings", "Account settings") {}

ScreenState* AccountSettingsScreenState::leadOn() {
    return storedOrHome();
}

}  // namespace pool
