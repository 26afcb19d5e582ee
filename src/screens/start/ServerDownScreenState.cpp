/*
 * Drives the maintenance view and a reconnect in two stages: a status check whose outcome arrives
 * as one of three events, then a "health" request whose answer arrives as a callback. show() and
 * the end of an attempt take the event listeners off again, so that between attempts these events
 * do nothing here. Success leads to the splash controller, which runs start-up again; a failure
 * leaves this view up with a message.
 */
#include "screens/start/ServerDownScreenState.h"

#include <json/value.h>

#include "core/DisplayHelper.h"
#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/start/SplashScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
constexpr long SESSION_LOST = 401;

void showMessage(const char* text, const char* kind, float duration) {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(text), kind, duration, 0);
}
void showReconnectFailed() {
    FailedResponse::show(BasicScreen::getCurrentScreen(),
                         Localiser::getText(ServerDownScreenState::RECONNECT_FAILED_TEXT),
                         ServerDownScreenState::MESSAGE_SECONDS);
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
        visit().begin();
        ServerDownScreen::create()->replaceCurrentView([] { DisplayHelper::hideWebPage(); });
    } else if (getCurrentState() == this) {
        // On the way in, the second show() finds the name already set but another state still
        // current, so neither a second view nor a failure message appears.
        showReconnectFailed();
    }
    // Runs on both paths: on entry it takes off the standard reactions to the status, later the
    // listeners of a reconnect that has just failed.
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
    // The listeners go on before the check starts, so that its outcome cannot arrive unheard.
    addListener(ServerRequest::SERVER_UP, [this](engine::EventCustom*) { reconnectCompletionWeb(); });
    addListener(ServerRequest::SERVER_MAINTENANCE, [this](engine::EventCustom*) { reconnectCompletionWebFailed(); });
    addListener(ServerRequest::SERVER_UNREACHABLE, [this](engine::EventCustom*) { reconnectCompletionWebFailed(); });
    ServerRequest::checkMaintenance(false);
}

void ServerDownScreenState::reconnectCompletionWeb() {
    // The failure events stay: a "health" the server client resends and then hands to its own
    // status check ends in one of them instead of the callback, and must end the wait too.
    removeListener(ServerRequest::SERVER_UP);
    ServerRequest::requestServer(HEALTH_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 visit().complete([this](WebResponse* response) { reconnectCompletionGame(response); }));
}

void ServerDownScreenState::reconnectCompletionWebFailed() {
    // All three go at once, so that one attempt reports its failure once.
    stopListeningToStatus();
    showReconnectFailed();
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
            // Registered before changeState(), so that the change cannot pass unnoticed. The
            // message waits for the splash because a dialog put on this view would go away with
            // it.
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
    showReconnectFailed();
}

}  // namespace pool
