/*
 * Drives the view for a server that does not answer, with a reconnect of one stage: a single
 * "health" request without a status check before it. The attempt disables the view under a wait
 * dialog, and reconnectCompletion() then moves on to the refresh or the entry controller, or shows
 * a failure on the view. A failure can also come in through show(), which gives the same message.
 */
#include "screens/start/ServerUnreachableScreenState.h"

#include <json/value.h>

#include "core/DisplayHelper.h"
#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "screens/start/FirstScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
constexpr long SESSION_LOST = 401;
}  // namespace

ServerUnreachableScreenState* ServerUnreachableScreenState::getInstance() {
    static ServerUnreachableScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ServerUnreachableScreenState(); });
}

ScreenState* ServerUnreachableScreenState::show() {
    if (getCurrentScreenName() != ServerUnreachableScreen::SCREEN_NAME) {
        // Set before the view is built, so that the second show() of the same change does not
        // build another one or begin another visit.
        setCurrentScreenName(ServerUnreachableScreen::SCREEN_NAME);
        visit().begin();
        ServerUnreachableScreen::create()->replaceCurrentView([] { DisplayHelper::hideWebPage(); });
    } else if (getCurrentState() == this) {
        // A new failure report while the screen is up. (On the way in the central handling runs
        // show() twice, and the player has not tried to reconnect yet.)
        FailedResponse::show(BasicScreen::getCurrentScreen(), Localiser::getText(RECONNECT_FAILED_TEXT),
                             MESSAGE_SECONDS);
    }
    // Lifts the block that reconnect() put on the view when the failure is reported through
    // show().
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(true);
    return this;
}

ScreenState* ServerUnreachableScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == ServerUnreachableScreen::BUTTON)
        reconnect();
    return this;
}

void ServerUnreachableScreenState::reconnect() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view) {
        view->showDialog(Localiser::getText(RECONNECTING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
        // Keeps the button from starting a second request while this one is under way.
        view->setEnabled(false);
    }
    ServerRequest::requestServer(HEALTH_PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 visit().complete([this](WebResponse* response) { reconnectCompletion(response); }));
}

void ServerUnreachableScreenState::reconnectCompletion(WebResponse* response) {
    // Asked for again, as the current view may have changed since the request went out, or be
    // null.
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (response->getError().empty()) {
        if (view)
            view->hideDialog(0);
        if (ServerRequest::isLoggedIn()) {
            MatchController::getInstance()->forceInvalidate();
            changeState(ConfigUpdateScreenState::getInstance());
        } else {
            changeState(FirstScreenState::getInstance());
        }
        return;
    }
    // This status means that the server did answer, so the message of a failed reconnect would be
    // wrong.
    if (response->getStatusCode() == SESSION_LOST)
        return;
    FailedResponse::show(view, Localiser::getText(RECONNECT_FAILED_TEXT), MESSAGE_SECONDS);
}

}  // namespace pool
