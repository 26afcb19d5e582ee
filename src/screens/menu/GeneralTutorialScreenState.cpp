#include "screens/menu/GeneralTutorialScreenState.h"

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "screens/menu/ReportScreenState.h"

namespace pool {

GeneralTutorialScreenState* GeneralTutorialScreenState::getInstance() {
    static GeneralTutorialScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new GeneralTutorialScreenState(); });
}

bool GeneralTutorialScreenState::shouldShow() {
    if (getConfigBool(HAS_SHOWN_KEY, false))
        return false;
    // An account whose tutorial achievement is not known has nothing to finish.
    Achievement* achievement = Achievement::getAchievement(Achievement::GENERAL_ACHIEVEMENT_ID);
    if (!achievement || achievement->isCompleted())
        return false;
    return !achievement->canClaim();
}

ScreenState* GeneralTutorialScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == GeneralTutorialScreen::HINTS_BUTTON) {
        if (GeneralTutorialScreen* view = getView())
            view->showHints();
        return this;
    }
    if (name == GeneralTutorialScreen::SKIP_BUTTON && !shouldShow())
        return leave();
    return this;
}

ScreenState* GeneralTutorialScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if ((view && !view->isEnabled()) || shouldShow())
        return this;
    return leave();
}

ScreenState* GeneralTutorialScreenState::leave() {
    ScreenState* stored = getStoredState();
    return stored ? stored : ReportScreenState::getInstance();
}

void GeneralTutorialScreenState::tutorialFinished() {
    complete(Achievement::GENERAL_ACHIEVEMENT_ID, CONTENT);
    changeState(leave());
}

}  // namespace pool
