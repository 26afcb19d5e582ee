#include "screens/start/ServerDownScreenState.h"

#include "core/Localiser.h"
#include "net/ServerRequest.h"
#include "screens/start/PlaceholderView.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {
const char* const SCREEN_NAME = "server_down";
const char* const RECONNECT_FAILED_TEXT = "msg_network_reconnect_failed";
constexpr float ERROR_SECONDS = 3.0f;
ServerDownScreenState* instance = nullptr;
}  // namespace

ServerDownScreenState* ServerDownScreenState::getInstance() {
    if (!instance)
        instance = new ServerDownScreenState();
    return instance;
}

ScreenState* ServerDownScreenState::show() {
    if (getCurrentScreenName() != SCREEN_NAME) {
        // Placeholder view until the server-down screen lands.
        showPlaceholderView(SCREEN_NAME);
    } else if (BasicScreen* current = BasicScreen::getCurrentScreen()) {
        current->showDialog(Localiser::getText(RECONNECT_FAILED_TEXT), BasicScreen::ERROR_DIALOG,
                            ERROR_SECONDS, 0);
    }
    removeListener(ServerRequest::SERVER_UP);
    removeListener(ServerRequest::SERVER_MAINTENANCE);
    removeListener(ServerRequest::SERVER_UNREACHABLE);
    return this;
}

void ServerDownScreenState::resetForTests() {
    if (ServerDownScreenState* state = instance) {
        instance = nullptr;
        state->release();
    }
}

}  // namespace pool
