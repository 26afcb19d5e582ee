#include "screens/competition/LevelUpDialogScreenState.h"

#include "core/Singleton.h"

namespace pool {

LevelUpDialogScreenState* LevelUpDialogScreenState::getInstance() {
    static LevelUpDialogScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LevelUpDialogScreenState(); });
}

LevelUpDialogScreenState::LevelUpDialogScreenState() : LeastFormState("level_up_popup", "Level up!") {}

}  // namespace pool
