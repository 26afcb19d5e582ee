#include "screens/menu/SpinTutorialScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

SpinTutorialScreenState* SpinTutorialScreenState::getInstance() {
    static SpinTutorialScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new SpinTutorialScreenState(); });
}

ScreenState* SpinTutorialScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == SpinTutorialScreen::HINTS_BUTTON) {
        if (SpinTutorialScreen* view = getView())
            view->showHints();
        return this;
    }
    if (name == SpinTutorialScreen::SKIP_BUTTON)
        return leave();
    return this;
}

ScreenState* SpinTutorialScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view && !view->isEnabled())
        return this;
    return leave();
}

ScreenState* SpinTutorialScreenState::leave() {
    ScreenState* stored = getStoredState();
    return stored ? stored : PesterScreenState::getInstance();
}

void SpinTutorialScreenState::tutorialFinished() {
    complete(Achievement::SPIN_ACHIEVEMENT_ID, CONTENT);
    changeState(leave());
}

}  // namespace pool
