/*
 * Turns presses on the start-game menu into either another screen or a match request. Plain
 * choices return the next controller from execute; the random and computer buttons send a request
 * after awaitStart and leave the change of screen to a completion that runs on the match
 * controller's answer. A completion reads the outcome from the object it gets: no WebResponse
 * means that a match was made. showRandomStartAnswer and getQueuedText turn the other answers to a
 * random start into dialogs.
 */
#include "screens/play/StartMatchScreenState.h"

#include <json/value.h>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "net/WebResponse.h"
#include "model/AdDisplayStrategy.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchPopupHelper.h"
#include "screens/play/NewMatchRouting.h"
#include "screens/play/RematchScreenState.h"
#include "screens/play/StartLiveMatchScreenState.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"
#include "screens/social/StartMatchWithFriendScreenState.h"
#include "screens/social/StartMatchWithWhitelistScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

StartMatchScreenState* StartMatchScreenState::getInstance() {
    static StartMatchScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchScreenState(); });
}

ScreenState* StartMatchScreenState::show() {
    MenuLayerController::show();
    // So that an ad is ready when the match starts or ends.
    AdDisplayStrategy::prepareAd();
    return this;
}

ScreenState* StartMatchScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    if (name == LIVE_BUTTON) {
        StartLiveMatchScreenState* live = StartLiveMatchScreenState::getInstance();
        // The observer has to be set before live is returned: its show() announces the state, and
        // the request goes out then, when live already listens for the answer.
        observeStateChange(live, [live] { live->startLiveMatch(); });
        return live;
    }
    if (name == RANDOM_BUTTON) {
        startRandom();
        // The request is only under way here, so the base class settles what this press returns;
        // startRandomCompletion changes the state later.
        return MainMenuScreenState::execute(item);
    }
    if (name == FAVOURITES_BUTTON)
        return StartMatchWithWhitelistScreenState::getInstance();
    if (name == USERNAME_BUTTON)
        return StartMatchWithFriendScreenState::getInstance();
    if (name == FRIENDS_BUTTON) {
        storeCurrentState();
        return StartMatchWithFacebookScreenState::getInstance();
    }
    if (name == RECENT_BUTTON)
        return RematchScreenState::getInstance();
    if (name == COMPUTER_BUTTON) {
        startBot();
        return MainMenuScreenState::execute(item);
    }
    return MainMenuScreenState::execute(item);
}

ScreenState* StartMatchScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // Leaving is allowed only while the current screen is enabled; with a disabled screen or none
    // the press stays here.
    if (current && current->isEnabled())
        return LeagueMatchesScreenState::getInstance();
    return this;
}

void StartMatchScreenState::awaitStart(const char* waitText, void (StartMatchScreenState::*completion)(engine::Ref*)) {
    // The wait is set up before the caller sends its request, so an answer that comes at once
    // still finds its completion.
    visit().await(MatchController::HAS_UPDATED, [this, completion](engine::Ref* object) { (this->*completion)(object); });
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(waitText), BasicScreen::WAIT_DIALOG, 0, 0);
}

void StartMatchScreenState::startRandom() {
    awaitStart(RANDOM_WAIT_TEXT, &StartMatchScreenState::startRandomCompletion);
    MatchController::getInstance()->startMatchWithRandom();
}

void StartMatchScreenState::startBot() {
    awaitStart(BOT_WAIT_TEXT, &StartMatchScreenState::startBotCompletion);
    MatchController::getInstance()->startMatchWithBot();
}

void StartMatchScreenState::startRandomCompletion(engine::Ref* object) {
    MainScreen* menu = MainScreenState::getMainScreen();
    // Null when there is no menu or it shows another layer; then there is no random button to
    // refresh.
    auto* layer = dynamic_cast<StartGameLayer*>(menu ? menu->getLayer() : nullptr);
    auto* response = dynamic_cast<WebResponse*>(object);
    if (!response) {
        changeState(FlippingCoinScreenState::getInstance());
        return;
    }
    // Both a failure and a place in the queue leave the player without a new match to open, so the
    // current id is cleared before either is shown.
    MatchController::getInstance()->setCurrentMatchId(MatchController::NO_MATCH_ID);
    // Queued for a random opponent: the searching random button too.
    if (showRandomStartAnswer(*response, BasicScreen::ERROR_DIALOG) && layer)
        layer->updateRandomButton();
}

// Returns true when the player was queued, which tells the caller to refresh its random button,
// and false after a failure. queuedKind lets the caller choose the dialog for the queued text.
bool StartMatchScreenState::showRandomStartAnswer(const WebResponse& response, const char* queuedKind) {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (!response.getError().empty()) {
        // Every failure ends the wait, also those the central handling takes over.
        FailedResponse::show(current, &response, MatchPopupHelper::REQUEST_FAILURE);
        return false;
    }
    if (current) {
        current->hideDialog(0);
        current->showDialog(getQueuedText(&response), queuedKind, ERROR_SECONDS, 0);
    }
    return true;
}

std::string StartMatchScreenState::getQueuedText(const WebResponse* response) {
    const Json::Value* answer = response && response->getType() == WebResponseType::JSON
                                    ? static_cast<const Json::Value*>(response->getData())
                                    : nullptr;
    // An answer that is null, not JSON or without the key falls back to code 0. With code 2 the
    // text key is MESSAGE_TEXT_PREFIX followed by 2.
    const int code = answer ? json::intOf(*answer, MESSAGE_KEY, 0) : 0;
    return Localiser::getText(MESSAGE_TEXT_PREFIX + std::to_string(code));
}

void StartMatchScreenState::startBotCompletion(engine::Ref* object) {
    // Unlike a random start, a bot start has no queued answer, so a WebResponse is treated as a
    // failure here.
    if (auto* response = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(BasicScreen::getCurrentScreen(), response, MatchPopupHelper::REQUEST_FAILURE);
        return;
    }
    // routeNewMatch may give no screen; the player then stays here, and the wait dialog has to be
    // closed explicitly because no change of state follows.
    if (ScreenState* next = routeNewMatch(MatchController::getInstance()->getCurrentMatch()))
        changeState(next);
    else if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->hideDialog(0);
}

}  // namespace pool
