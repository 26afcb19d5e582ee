#include "screens/social/StartMatchWithWhitelistScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "model/MatchAction.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

bool succeeded(const WebResponse* response) {
    return response && response->getError().empty();
}

// The players of the answer are kept whatever screen is shown.
void keepList(WebResponse* response) {
    if (succeeded(response))
        Player::updatePlayers(response->getJson(), true);
}

}  // namespace

StartMatchWithWhitelistScreenState* StartMatchWithWhitelistScreenState::getInstance() {
    static StartMatchWithWhitelistScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchWithWhitelistScreenState(); });
}

ScreenState* StartMatchWithWhitelistScreenState::execute(engine::MenuItem* item) {
    // A null item gives an empty name and id 0, which match no button below.
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    // The user data is not an address: the pointer value itself is the player id. It goes through
    // intptr_t because a pointer wider than int cannot be cast to int directly.
    const int id = item ? static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) : 0;
    // The names are compared by prefix, so a button whose name continues after the constant is
    // matched too.
    if (startsWith(name, StartMatchWithWhitelistScreen::CHALLENGE_BUTTON))
        start(id);
    else if (startsWith(name, StartMatchWithWhitelistScreen::REMOVE_BUTTON))
        remove(id);
    return this;
}

ScreenState* StartMatchWithWhitelistScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // Returning this state means no change of screen, so going back has no effect while the
    // current screen is disabled.
    if (current && !current->isEnabled())
        return this;
    return StartMatchScreenState::getInstance();
}

void StartMatchWithWhitelistScreenState::getList() {
    const std::vector<int> missing = BasicPlayer::getUnfetchedWhitelistUserIds();
    if (missing.empty()) {
        if (StartMatchWithWhitelistScreen* list = getView())
            list->listUsers();
        return;
    }
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(DETAILS_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    Player::requestPlayersDetails(missing, visit().complete([](WebResponse* response) { keepList(response); },
                                                            [this](WebResponse* response) { showList(response); }));
}

void StartMatchWithWhitelistScreenState::getListCompletion(WebResponse* response) {
    keepList(response);
    showList(response);
}

void StartMatchWithWhitelistScreenState::showList(WebResponse* response) {
    if (succeeded(response)) {
        if (StartMatchWithWhitelistScreen* list = getView()) {
            list->listUsers();
            list->hideDialog(0);
        }
        return;
    }
    if (!FailedResponse::isShown(response))
        return;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(true);
    FailedResponse::showAfterChange(this, back(), FailedResponse::getText(*response), ERROR_SECONDS);
}

void StartMatchWithWhitelistScreenState::start(int id) {
    if (id <= 0)
        return;
    visit().await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { startCompletion(object); });
    startingId_ = id;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(START_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    MatchController::getInstance()->startMatchWithId(id);
}

void StartMatchWithWhitelistScreenState::startCompletion(engine::Ref* object) {
    StartMatchWithWhitelistScreen* list = getView();
    if (auto* response = dynamic_cast<WebResponse*>(object)) {
        if (list && FailedResponse::isShown(response))
            FailedResponse::show(list, FailedResponse::getText(*response), ERROR_SECONDS);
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
    if (StartMatchWithWhitelistScreen* list = getView()) {
        list->removeUser(id);
        list->showDialog(Localiser::getText(REMOVED_TEXT, name), BasicScreen::SUCCESS_DIALOG, MESSAGE_SECONDS, 0);
    }
}

}  // namespace pool
