#include "screens/play/RematchScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/event/NotificationCenter.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/AdDisplayStrategy.h"
#include "screens/play/MatchPopupHelper.h"
#include "screens/play/NewMatchRouting.h"
#include "screens/play/RematchScreen.h"
#include "screens/play/StartMatchScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

RematchScreenState* RematchScreenState::getInstance() {
    static RematchScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new RematchScreenState(); });
}

RematchScreen* RematchScreenState::getView() {
    if (getCurrentScreenName() != RematchScreen::SCREEN_NAME)
        return nullptr;
    return dynamic_cast<RematchScreen*>(BasicScreen::getCurrentScreen());
}

ScreenState* RematchScreenState::show() {
    RematchScreen* shown = shouldForceShow() ? nullptr : getView();
    setShouldForceShow(false);
    if (shown) {
        shown->setEnabled(true);
    } else {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        RematchScreen* screen = RematchScreen::create();
        engine::RefPtr<RematchScreenState> self(this);
        screen->loadedCallback = [self] {
            self->getOpponents();
            self->postStateChangedNotification();
        };
        screen->init();
    }
    AdDisplayStrategy::prepareAd();
    return this;
}

ScreenState* RematchScreenState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    if (item->getName() == BACK_BUTTON)
        return back();
    rematch(static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())));
    return this;
}

ScreenState* RematchScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && current->isEnabled())
        return StartMatchScreenState::getInstance();
    return this;
}

void RematchScreenState::getOpponents() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    engine::RefPtr<RematchScreenState> self(this);
    ServerRequest::requestServer(PATH, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 [self](WebResponse* response) { self->getOpponentsCompletion(response); });
}

void RematchScreenState::getOpponentsCompletion(WebResponse* response) {
    // The player may have left the list while it was fetched.
    if (!response || getCurrentState() != this || !getView())
        return;
    if (response->getError().empty()) {
        const Json::Value* reply = response->getType() == WebResponseType::JSON
                                       ? static_cast<const Json::Value*>(response->getData())
                                       : nullptr;
        opponents = reply && reply->isObject() ? (*reply)["u"] : Json::Value(Json::arrayValue);
        if (reply)
            Player::updatePlayers(*reply, true);
        getOpponentsUpdateCompletion(nullptr);
        return;
    }
    RematchScreen* view = getView();
    // The wait ends for every failure; the others are the central handling's to show.
    view->hideDialog(0);
    if (!FailedResponse::isShown(response))
        return;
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
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, MatchController::HAS_UPDATED);
    center->addObserver(this, [this](engine::Ref* object) { rematchCompletion(object); }, MatchController::HAS_UPDATED);
    RematchScreen* view = getView();
    if (view)
        view->showDialog(Localiser::getText(START_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    MatchController::getInstance()->startMatchWithId(userId);
    if (view)
        view->disableChallengeButtons(userId);
}

void RematchScreenState::rematchCompletion(engine::Ref* object) {
    engine::NotificationCenter::getInstance()->removeObserver(this, MatchController::HAS_UPDATED);
    RematchScreen* view = getView();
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
