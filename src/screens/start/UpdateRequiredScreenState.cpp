#include "screens/start/UpdateRequiredScreenState.h"

#include "ui/QuillmoorScreen.h"

namespace pool {

namespace {
const char* const SCREEN_NAME = "update";
UpdateRequiredScreenState* instance = nullptr;
}  // namespace

UpdateRequiredScreenState* UpdateRequiredScreenState::getInstance() {
    if (!instance)
        instance = new UpdateRequiredScreenState();
    return instance;
}

ScreenState* UpdateRequiredScreenState::show() {
    if (getCurrentScreenName() != SCREEN_NAME) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        // Placeholder view until the update-required screen lands: a game view, so that its dialogs show.
        QuillmoorScreen* view = QuillmoorScreen::create(SCREEN_NAME);
        // Only the shared sheets, at once: they hold the dialogs' pictures.
        view->init("", {}, true, false);
        view->showAsScene();
    }
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(true);
    return this;
}

void UpdateRequiredScreenState::resetForTests() {
    if (UpdateRequiredScreenState* state = instance) {
        instance = nullptr;
        state->release();
    }
}

}  // namespace pool
