#include "screens/start/FirstScreenState.h"

#include "ui/QuillmoorScreen.h"

namespace pool {

namespace {
const char* const SCREEN_NAME = "first_screen";
FirstScreenState* instance = nullptr;
}  // namespace

FirstScreenState* FirstScreenState::getInstance() {
    if (!instance)
        instance = new FirstScreenState();
    return instance;
}

ScreenState* FirstScreenState::show() {
    if (getCurrentScreenName() != SCREEN_NAME) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        // Placeholder view until the entry screen lands: a game view, so that its dialogs show.
        QuillmoorScreen* view = QuillmoorScreen::create(SCREEN_NAME);
        // Only the shared sheets, at once: they hold the dialogs' pictures.
        view->init("", {}, true, false);
        view->showAsScene();
    } else if (BasicScreen* current = BasicScreen::getCurrentScreen()) {
        current->setEnabled(true);
    }
    // Ends a lost-session wait: its dialog then shows on this view.
    postStateChangedNotification();
    return this;
}

void FirstScreenState::resetForTests() {
    if (FirstScreenState* state = instance) {
        instance = nullptr;
        state->release();
    }
}

}  // namespace pool
