/*
 * Fetches the list of opponents once the view is displayed, keeps it in `opponents`, and hands it
 * to the view as rows. A pressed challenge button starts a match and waits for the match
 * controller's update, which either changes the screen or leaves the list up with a message. Both
 * waits belong to the current visit, and their completions look the view up again, because it may
 * have gone by the time the answer comes.
 */
#include "screens/play/RematchScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/AdDisplayStrategy.h"
#include "screens/play/MatchPopupHelper.h"
#include "screens/play/NewMatchRouting.h"
#include "screens/play/StartMatchScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

RematchScreenState* RematchScreenState::getInstance() {
    static RematchScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new RematchScreenState(); });
}

ScreenState* RematchScreenState::show() {
    // Force-show builds a fresh list over the one shown.
    if (shouldForceShow()) {
        // Cleared before the view is built, so that the force counts for this one call and the
        // next show() goes the ordinary way.
        setShouldForceShow(false);
        showNewView();
    } else {
        ScreenController::show();
    }
    AdDisplayStrategy::prepareAd();
    return this;
}

ScreenState* RematchScreenState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    if (item->getName() == BACK_BUTTON)
        return back();
    // The opponent's id is the pointer value itself, not an address to read. An item other than
    // the back button is taken for a challenge button.
    rematch(static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())));
    return this;
}

ScreenState* RematchScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // Returning this controller means no change of screen, so a disabled view swallows the back
    // button.
    if (current && current->isEnabled())
        return StartMatchScreenState::getInstance();
    return this;
}

void RematchScreenState::getOpponents() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    // The first callback fills the player registry and the second builds the rows, whose names
    // come from that registry.
    ServerRequest::requestServer(PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 visit().complete(
                                     [](WebResponse* response) {
                                         // The players are the registry's whatever screen is up.
                                         if (response && response->getError().empty() &&
                                             !response->getJson().isNull())
                                             Player::updatePlayers(response->getJson(), true);
                                     },
                                     [this](WebResponse* response) { getOpponentsCompletion(response); }));
}

void RematchScreenState::getOpponentsCompletion(WebResponse* response) {
    RematchScreen* view = getView();
    if (!response || !view)
        return;
    if (response->getError().empty()) {
        const Json::Value& reply = response->getJson();
        // A reply that is no object becomes an empty list, since jsoncpp refuses a string key on
        // an array. An object without "u" gives null.
        opponents = reply.isObject() ? reply["u"] : Json::Value(Json::arrayValue);
        getOpponentsUpdateCompletion(nullptr);
        return;
    }
    // The wait ends for every failure; the others are the central handling's to show.
    view->hideDialog(0);
    if (!FailedResponse::isShown(response))
        return;
    // Enabled first, because back() leads to the start menu just when the current screen takes
    // input.
    view->setEnabled(true);
    changeState(back());
    FailedResponse::show(BasicScreen::getCurrentScreen(), response, MatchPopupHelper::REQUEST_FAILURE);
}

void RematchScreenState::getOpponentsUpdateCompletion(engine::Ref*) {
    RematchScreen* view = getView();
    if (!view)
        return;
    view->addOpponentButtons(opponents);
    view->hideDialog(0);
}

void RematchScreenState::rematch(int userId) {
    // Registered before the match is started, so that an update raised during the start is not
    // missed.
    visit().await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { rematchCompletion(object); });
    RematchScreen* view = getView();
    if (view)
        view->showDialog(Localiser::getText(START_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    MatchController::getInstance()->startMatchWithId(userId);
    if (view)
        view->disableChallengeButtons(userId);
}

void RematchScreenState::rematchCompletion(engine::Ref* object) {
    RematchScreen* view = getView();
    // On success the object is null, the cast gives null too, and the routing below goes on.
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(view, failure, MatchPopupHelper::REQUEST_FAILURE);
        return;
    }
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    if (ScreenState* next = routeNewMatch(match)) {
        changeState(next);
        return;
    }
    if (!view)
        return;
    view->hideDialog(0);
    // The challenge went out as an invitation.
    if (match)
        view->showDialog(Localiser::getText(INVITED_TEXT), BasicScreen::SUCCESS_DIALOG, INVITED_SECONDS, 0);
}

}  // namespace pool
