#include "screens/start/SplashScreenState.h"

#include "core/AssetHelper.h"
#include "net/ServerRequest.h"
#include "net/platform/AdDisplayStrategy.h"
#include "net/platform/AdHelper.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/NetworkDownScreenState.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/ServerUnreachableScreenState.h"
#include "screens/start/SplashScreen.h"
#include "screens/start/UpdateRequiredScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {
const char* const SCREEN_NAME = "splash_screen";
// The packaged sheet that asset bundles may replace in the writable directory.
const char* const AVATAR_SHEET = "avatar";
SplashScreenState* instance = nullptr;
}  // namespace

SplashScreenState* SplashScreenState::getInstance() {
    if (!instance)
        instance = new SplashScreenState();
    return instance;
}

ScreenState* SplashScreenState::show() {
    setScreenState(AUTHENTICATION_FAILURE_STATE, FirstScreenState::getInstance());
    setScreenState(NETWORK_DOWN_STATE, NetworkDownScreenState::getInstance());
    setScreenState(SERVER_DOWN_STATE, ServerDownScreenState::getInstance());
    setScreenState(SERVER_UNREACHABLE_STATE, ServerUnreachableScreenState::getInstance());
    setScreenState(UPDATE_REQUIRED_STATE, UpdateRequiredScreenState::getInstance());

    if (getCurrentScreenName() != SCREEN_NAME) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        SplashScreen::create()->showAsScene();
        // Whoever waits for the splash to be shown runs now.
        postStateChangedNotification();
    }

    // The splash does not react to a launch from a notification, and "server_up" starts its steps.
    removeListener(ServerRequest::SERVER_UP);
    removeListener(DeviceNotificationHelper::APP_OPENED_FROM_NOTIFICATION);
    addListener(ServerRequest::SERVER_UP, [this](engine::EventCustom*) { initialise(); });
    return this;
}

void SplashScreenState::initialise() {
    // A second "server_up" must not start the steps again.
    removeListener(ServerRequest::SERVER_UP);
    // The platform services first: the ad service with its house ads and banner, the bundle
    // helper with its copy of the avatar sheet, and the ad strategy for matches against people,
    // which counts shots from here on.
    AdHelper::init();
    AssetHelper::getInstance()->init(AVATAR_SHEET);
    NewPlayerAdDisplayStrategy::getInstance();
    // Placeholder: the counted start-up steps (store items, configuration, player, social
    // re-login, stored matches) and the routing come with the start-up sequence.
}

void SplashScreenState::resetForTests() {
    if (SplashScreenState* state = instance) {
        instance = nullptr;
        state->release();
    }
}

}  // namespace pool
