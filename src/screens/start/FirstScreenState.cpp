#include "screens/start/FirstScreenState.h"

#include "screens/start/PlaceholderView.h"
#include "ui/BasicScreen.h"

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
        // Placeholder view until the entry screen lands.
        showPlaceholderView(SCREEN_NAME);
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
