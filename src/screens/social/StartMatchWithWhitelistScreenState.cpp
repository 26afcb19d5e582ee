#include "screens/social/StartMatchWithWhitelistScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/event/NotificationCenter.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "screens/social/StartMatchWithWhitelistScreen.h"
#include "model/MatchAction.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

StartMatchWithWhitelistScreen* view() {
    return dynamic_cast<StartMatchWithWhitelistScreen*>(BasicScreen::getCurrentScreen());
}

// The text of a failure: the fixed one of its status, else the server's.
std::string failureText(const WebResponse& response) {
    const std::string fixed = getErrorMessage(static_cast<int>(response.getStatusCode()));
    return fixed.empty() ? response.getError() : fixed;
}

}  // namespace

StartMatchWithWhitelistScreenState* StartMatchWithWhitelistScreenState::getInstance() {
    static StartMatchWithWhitelistScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchWithWhitelistScreenState(); });
}

ScreenState* StartMatchWithWhitelistScreenState::show() {
    if (getCurrentScreenName() != StartMatchWithWhitelistScreen::SCREEN_NAME) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        StartMatchWithWhitelistScreen* list = StartMatchWithWhitelistScreen::create();
        list->loadedCallback = [this] { getList(); };
        list->init();
    }
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(true);
    return this;
}

ScreenState* StartMatchWithWhitelistScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    const int id = item ? static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) : 0;
    if (startsWith(name, StartMatchWithWhitelistScreen::CHALLENGE_BUTTON))
        start(id);
    else if (startsWith(name, StartMatchWithWhitelistScreen::REMOVE_BUTTON))
        remove(id);
    return this;
}

ScreenState* StartMatchWithWhitelistScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->isEnabled())
        return this;
    return StartMatchScreenState::getInstance();
}

void StartMatchWithWhitelistScreenState::getList() {
    const std::vector<int> missing = BasicPlayer::getUnfetchedWhitelistUserIds();
    if (missing.empty()) {
        if (StartMatchWithWhitelistScreen* list = view())
            list->listUsers();
        return;
    }
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(DETAILS_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    Player::requestPlayersDetails(missing, [this](WebResponse* response) { getListCompletion(response); });
}

void StartMatchWithWhitelistScreenState::getListCompletion(WebResponse* response) {
    if (response && response->getError().empty()) {
        Player::updatePlayers(response->getJson(), true);
        if (StartMatchWithWhitelistScreen* list = view()) {
            list->listUsers();
            list->hideDialog(0);
        }
        return;
    }
    if (!FailedResponse::isShown(response))
        return;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(true);
    const std::string text = failureText(*response);
    ScreenState* target = back();
    observeStateChange(target, [text] { FailedResponse::show(BasicScreen::getCurrentScreen(), text, ERROR_SECONDS); });
    changeState(target);
}

void StartMatchWithWhitelistScreenState::start(int id) {
    if (id <= 0)
        return;
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, MatchController::HAS_UPDATED);
    center->addObserver(this, [this](engine::Ref* object) { startCompletion(object); }, MatchController::HAS_UPDATED);
    startingId_ = id;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(START_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    MatchController::getInstance()->startMatchWithId(id);
}

void StartMatchWithWhitelistScreenState::startCompletion(engine::Ref* object) {
    engine::NotificationCenter::getInstance()->removeObserver(this, MatchController::HAS_UPDATED);
    StartMatchWithWhitelistScreen* list = view();
    if (auto* response = dynamic_cast<WebResponse*>(object)) {
        if (list && FailedResponse::isShown(response))
            FailedResponse::show(list, failureText(*response), ERROR_SECONDS);
        return;
    }
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    if (match && match->isValidAction(MatchAction::FLIP_COIN)) {
        changeState(FlippingCoinScreenState::getInstance());
        return;
    }
    if (!list)
        return;
    // Disabled before the message re-enables the view, which keeps the button disabled.
    list->disableOpponent(startingId_);
    list->showDialog(Localiser::getText(INVITE_TEXT), BasicScreen::SUCCESS_DIALOG, MESSAGE_SECONDS, 0);
}

void StartMatchWithWhitelistScreenState::remove(int id) {
    Player* player = Player::getPlayer(id);
    if (!player)
        return;
    const std::string name = player->getName();
    player->removeFromWhitelist();
    if (StartMatchWithWhitelistScreen* list = view()) {
        list->removeUser(id);
        list->showDialog(Localiser::getText(REMOVED_TEXT, name), BasicScreen::SUCCESS_DIALOG, MESSAGE_SECONDS, 0);
    }
}

}  // namespace pool
