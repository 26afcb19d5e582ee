#include "screens/competition/AchievementScreenState.h"

#include "core/Singleton.h"

namespace pool {

AchievementScreenState* AchievementScreenState::getInstance() {
    static AchievementScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AchievementScreenState(); });
}

AchievementScreenState::AchievementScreenState() : LeastFormState("achievement_list", "Achievements") {}

}  // namespace pool
