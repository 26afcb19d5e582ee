#include "screens/menu/TutorialListScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "screens/play/PracticePlayScreenState.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

namespace {
const engine::Vec2 PRACTICE_POSITION{640, 280};
}  // namespace

TutorialListScreenState* TutorialListScreenState::getInstance() {
    static TutorialListScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new TutorialListScreenState(); });
}

TutorialListScreenState::TutorialListScreenState() : LeastFormState("tutorial_list", "Tutorials") {}

// Back to the settings menu or the table that opened the list.
ScreenState* TutorialListScreenState::leadOn() {
    return previousOrHome();
}

void TutorialListScreenState::addContent(QuillmoorScreen* view) {
    view->addObject(PRACTICE_BUTTON, PRACTICE_POSITION, {}, nullptr);
    if (engine::Label* label = view->addLocalisedLabel(PRACTICE_TEXT, PRACTICE_POSITION, nullptr))
        label->setLocalZOrder(BasicScreen::MENU_Z_ORDER + 1);
}

ScreenState* TutorialListScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == PRACTICE_BUTTON)
        return PracticePlayScreenState::getInstance();
    return LeastFormState::execute(item);
}

}  // namespace pool
