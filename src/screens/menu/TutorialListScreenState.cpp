/*
 * Routes a pressed item by its name: the spin, practice and general buttons each yield their
 * controller, and an unknown name yields this one, so nothing changes.
 */
#include "screens/menu/TutorialListScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/SpinTutorialScreenState.h"
#include "screens/menu/TutorialListScreen.h"
#include "screens/play/PracticePlayScreenState.h"

namespace pool {

TutorialListScreenState* TutorialListScreenState::getInstance() {
    static TutorialListScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new TutorialListScreenState(); });
}

ScreenState* TutorialListScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    // Must precede the returns below, because a tutorial's leave() reads the stored controller;
    // SpinTutorialScreenState falls back to the prompt chain without it.
    storeCurrentState();
    if (name == SPIN_BUTTON)
        return SpinTutorialScreenState::getInstance();
    if (name == PRACTICE_BUTTON)
        return PracticePlayScreenState::getInstance();
    if (name == GENERAL_BUTTON)
        return GeneralTutorialScreenState::getInstance();
    return this;
}

ScreenState* TutorialListScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // A disabled screen blocks the way back, but having no current screen does not.
    if (current && !current->isEnabled())
        return this;
    Achievement::updateAchievementsIfDue();
    // An opener that left nothing (a fresh process) has the main menu to go back to.
    ScreenState* previous = getPreviousState();
    // Were this controller its own predecessor, returning it would keep the player on the list.
    return previous && previous != this ? previous : PesterScreenState::getInstance();
}

}  // namespace pool
