#include "screens/social/BlockManagementScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/GameSettingsScreenState.h"

namespace pool {

BlockManagementScreenState* BlockManagementScreenState::getInstance() {
    static BlockManagementScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new BlockManagementScreenState(); });
}

BlockManagementScreenState::BlockManagementScreenState() : LeastFormState("block_management", "Blocked players") {}

// Back to the general settings.
ScreenState* BlockManagementScreenState::leadOn() {
    return GameSettingsScreenState::getInstance();
}

}  // namespace pool
