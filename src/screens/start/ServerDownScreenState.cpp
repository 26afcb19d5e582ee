#include "screens/start/ServerDownScreenState.h"

#include <json/value.h>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "core/DisplayHelper.h"
#include "screens/start/ServerDownScreen.h"
#include "screens/start/SplashScreenState.h"

namespace pool {

namespace {
constexpr long SESSION_LOST = 401;

void showMessage(const char* text, const char* kind, float duration) {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(text), kind, duration, 0);
}
}  // namespace

ServerDownScreenState* ServerDownScreenState::getInstance() {
    static ServerDownScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ServerDownScreenState(); });
}

ScreenState* ServerDownScreenState::show() {
    if (getCurrentScreenName() != ServerDownScreen::SCREEN_NAME) {
        // Named at once: the central handling calls show() again as it changes to this state.
        setCurrentScreenName(ServerDownScreen::SCREEN_NAME);
        ServerDownScreen::create()->replaceCurrentView([] { DisplayHelper::hideWebPage(); });
    } else if (getCurrentState() == this) {
        showMessage(RECONNECT_FAILED_TEXT, BasicScreen::ERROR_DIALOG, MESSAGE_SECONDS);
    }
    stopListeningToStatus();
    return this;
}

void ServerDownScreenState::stopListeningToStatus() {
    removeListener(ServerRequest::SERVER_UP);
    removeListener(ServerRequest::SERVER_MAINTENANCE);
    removeListener(ServerRequest::SERVER_UNREACHABLE);
}

ScreenState* ServerDownScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == ServerDownScreen::BUTTON)
        reconnect();
    return this;
}

void ServerDownScreenState::didEnterForeground() {
    reconnect();
}

void ServerDownScreenState::reconnect() {
    showMessage(RECONNECTING_TEXT, BasicScreen::WAIT_DIALOG, 0);
    addListener(ServerRequest::SERVER_UP, [this](engine::EventCustom*) { reconnectCompletionWeb(); });
    addListener(ServerRequest::SERVER_MAINTENANCE, [this](engine::EventCustom*) { reconnectCompletionWebFailed(); });
    addListener(ServerRequest::SERVER_UNREACHABLE, [this](engine::EventCustom*) { reconnectCompletionWebFailed(); });
    ServerRequest::checkMaintenance(false);
}

void ServerDownScreenState::reconnectCompletionWeb() {
    // The failure events stay: a "health" the server client resends and then hands to its own
    // status check ends in one of them instead of the callback, and must end the wait too.
    removeListener(ServerRequest::SERVER_UP);
    engine::RefPtr<ServerDownScreenState> self(this);
    ServerRequest::requestServer(HEALTH_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [self](WebResponse* response) {
                                     if (getCurrentState() == self.get())
                                         self->reconnectCompletionGame(response);
                                 });
}

void ServerDownScreenState::reconnectCompletionWebFailed() {
    stopListeningToStatus();
    showMessage(RECONNECT_FAILED_TEXT, BasicScreen::ERROR_DIALOG, MESSAGE_SECONDS);
}

void ServerDownScreenState::reconnectCompletionGame(WebResponse* response) {
    stopListeningToStatus();
    if (response->getError().empty()) {
        if (BasicScreen* view = BasicScreen::getCurrentScreen())
            view->hideDialog(0);
        SplashScreenState* splash = SplashScreenState::getInstance();
        if (ServerRequest::isLoggedIn()) {
            MatchController::getInstance()->forceInvalidate();
        } else {
            observeStateChange(splash, [] {
                showMessage(RECONNECT_SUCCEEDED_TEXT, BasicScreen::SUCCESS_DIALOG, MESSAGE_SECONDS);
            });
        }
        changeState(splash);
        return;
    }
    // A lost session is handled centrally.
    if (response->getStatusCode() == SESSION_LOST)
        return;
    showMessage(RECONNECT_FAILED_TEXT, BasicScreen::ERROR_DIALOG, MESSAGE_SECONDS);
}

}  // namespace pool
