#include "screens/start/ServerUnreachableScreenState.h"

#include "core/Localiser.h"
#include "screens/start/PlaceholderView.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {
const char* const SCREEN_NAME = "server_unreachable";
const char* const RECONNECT_FAILED_TEXT = "msg_network_reconnect_failed";
constexpr float ERROR_SECONDS = 3.0f;
ServerUnreachableScreenState* instance = nullptr;
}  // namespace

ServerUnreachableScreenState* ServerUnreachableScreenState::getInstance() {
    if (!instance)
        instance = new ServerUnreachableScreenState();
    return instance;
}

ScreenState* ServerUnreachableScreenState::show() {
    if (getCurrentScreenName() != SCREEN_NAME) {
        setCurrentScreenName(SCREEN_NAME);
        // Placeholder view until the server-unreachable screen lands.
        showPlaceholderView(SCREEN_NAME);
    } else if (getCurrentState() == this) {
        // A new failure report while the screen is up.
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->showDialog(Localiser::getText(RECONNECT_FAILED_TEXT), BasicScreen::ERROR_DIALOG,
                                ERROR_SECONDS, 0);
    }
    // Otherwise the view was built by the show() that preceded this change of state: the
    // central handling shows an unreachable server twice on the way in, and the player has not
    // tried to reconnect yet.
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(true);
    return this;
}

void ServerUnreachableScreenState::resetForTests() {
    if (ServerUnreachableScreenState* state = instance) {
        instance = nullptr;
        state->release();
    }
}

}  // namespace pool
