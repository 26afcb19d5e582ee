/*
 * Decides when the gameplay tutorial is due and where it leads afterwards; canLeave() relies on
 * shouldShow(), so the exit stays shut as long as that returns true.
 */
#include "screens/menu/GeneralTutorialScreenState.h"

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "model/Achievement.h"
#include "screens/menu/ReportScreenState.h"

namespace pool {

GeneralTutorialScreenState* GeneralTutorialScreenState::getInstance() {
    static GeneralTutorialScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new GeneralTutorialScreenState(); });
}

GeneralTutorialScreenState::GeneralTutorialScreenState()
    : TutorialScreenState(Achievement::GENERAL_ACHIEVEMENT_ID, CONTENT) {}

bool GeneralTutorialScreenState::shouldShow() {
    // Read before the achievement: once this flag is set the tutorial is no longer due, whatever
    // state the achievement is in.
    if (getConfigBool(HAS_SHOWN_KEY, false))
        return false;
    // An account whose tutorial achievement is not known has nothing to finish.
    Achievement* achievement = Achievement::getAchievement(Achievement::GENERAL_ACHIEVEMENT_ID);
    if (!achievement || achievement->isCompleted())
        return false;
    return !achievement->canClaim();
}

ScreenState* GeneralTutorialScreenState::leave() const {
    ScreenState* stored = getStoredState();
    return stored ? stored : ReportScreenState::getInstance();
}

}  // namespace pool
