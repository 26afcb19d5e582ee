#include "screens/start/UpdateRequiredScreenState.h"

#include "screens/start/PlaceholderView.h"
#include "ui/BasicScreen.h"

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
        // Placeholder view until the update-required screen lands.
        showPlaceholderView(SCREEN_NAME);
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
