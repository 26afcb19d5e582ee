#include "screens/social/BlockUserScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "net/BasicPlayer.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/social/BlockScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

BasicScreen* dialog() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    return current ? current->getDialogLayer(BlockScreen::DIALOG_LAYER_NAME) : nullptr;
}

int opponentId() {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    return match ? match->getOpponentId() : 0;
}

}  // namespace

BlockUserScreenState* BlockUserScreenState::getInstance() {
    static BlockUserScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new BlockUserScreenState(); });
}

ScreenState* BlockUserScreenState::show() {
    // The dialog lies over a chat: the stored chat controller builds its view first if needed.
    if (getCurrentScreenName() != CHAT_SCREEN)
        if (ScreenState* stored = getStoredState())
            stored->show();
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && current->getDialogLayer(BlockScreen::DIALOG_LAYER_NAME))
        current->showDialogLayer(BlockScreen::DIALOG_LAYER_NAME);
    else
        BlockScreen::create()->init();
    return this;
}

ScreenState* BlockUserScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BlockScreen::CANCEL_BUTTON)
        return back();
    if (name == BlockScreen::BLOCK_BUTTON)
        block();
    return this;
}

ScreenState* BlockUserScreenState::back() {
    BasicScreen* layer = dialog();
    if (layer && !layer->isEnabled())
        return this;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->removeDialogLayer(BlockScreen::DIALOG_LAYER_NAME);
    ScreenState* stored = getStoredState();
    return stored ? stored : this;
}

void BlockUserScreenState::block() {
    if (BasicScreen* layer = dialog())
        layer->showDialog(Localiser::getText(BLOCK_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    BasicPlayer::sendRelationship(opponentId(), BasicPlayer::RelationshipType::BLOCKED,
                                  [this](WebResponse* response) { blockCompletion(response); });
}

void BlockUserScreenState::blockCompletion(WebResponse* response) {
    if (response && response->getError().empty()) {
        const int opponent = opponentId();
        // Read before the matches go: the name may only be known from them.
        const Player* player = Player::getPlayer(opponent);
        const std::string name = player ? player->getName() : "";
        MatchController::getInstance()->removeMatchesWithOpponent(opponent);
        ReportScreenState* report = ReportScreenState::getInstance();
        observeStateChange(report, [name] {
            if (BasicScreen* current = BasicScreen::getCurrentScreen())
                current->showDialog(Localiser::getText(BLOCKED_TEXT, name), BasicScreen::SUCCESS_DIALOG,
                                    BLOCKED_SECONDS, 0);
        });
        changeState(report);
        return;
    }
    if (BasicScreen* layer = dialog())
        FailedResponse::show(layer, response);
}

}  // namespace pool
