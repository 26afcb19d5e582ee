#include "screens/start/NetworkDownScreenState.h"

#include "core/Localiser.h"
#include "screens/start/SplashScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {
const char* const LOADING_TEXT = "msg_loading";
NetworkDownScreenState* instance = nullptr;
}  // namespace

NetworkDownScreenState* NetworkDownScreenState::getInstance() {
    if (!instance)
        instance = new NetworkDownScreenState();
    return instance;
}

ScreenState* NetworkDownScreenState::show() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    return this;
}

void NetworkDownScreenState::addCustomObservers() {
    addListener(RECONNECTED, [this](engine::EventCustom*) { hide(); });
}

ScreenState* NetworkDownScreenState::hide() {
    ScreenState* next = previousState ? previousState : SplashScreenState::getInstance();
    changeState(next);
    return next;
}

void NetworkDownScreenState::resetForTests() {
    if (NetworkDownScreenState* state = instance) {
        instance = nullptr;
        state->release();
    }
}

}  // namespace pool
