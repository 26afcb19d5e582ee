/*
 * Carries out the block in two steps. keepAnswer updates the local data, reading the opponent's
 * name and dropping their matches, and showAnswer moves on to the report step or shows the
 * failure. The name has to travel between them, since it may no longer be available after the
 * first step. Cancelling instead closes the dialog and returns to the stored controller.
 */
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
#include "ui/FailedResponse.h"

namespace pool {

namespace {

int opponentId() {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    // Without a current match the id is 0.
    return match ? match->getOpponentId() : 0;
}

}  // namespace

BlockUserScreenState* BlockUserScreenState::getInstance() {
    static BlockUserScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new BlockUserScreenState(); });
}

void BlockUserScreenState::showBeneath() {
    // The dialog lies over a chat: the stored chat controller builds its view first if needed.
    if (getCurrentScreenName() != CHAT_SCREEN)
        if (ScreenState* stored = getStoredState())
            stored->show();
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
    // A dialog that is present but disabled, as while a request is pending, refuses to close. No
    // dialog at all does not block the way back.
    BasicScreen* layer = getDialog();
    if (layer && !layer->isEnabled())
        return this;
    closeDialog();
    return closedTo();
}

ScreenState* BlockUserScreenState::closedTo() {
    ScreenState* stored = getStoredState();
    return stored ? stored : this;
}

void BlockUserScreenState::block() {
    if (BasicScreen* layer = getDialog())
        layer->showDialog(Localiser::getText(BLOCK_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    // The two callbacks are separate so that the matches are dropped even if the dialog has been
    // left, while the screen change belongs to the visit. The first one leaves the name in
    // blockedName_ for the second; a failed answer stores an empty string, which replaces any name
    // from an earlier block.
    BasicPlayer::sendRelationship(
        opponentId(), BasicPlayer::RelationshipType::BLOCKED,
        visit().complete([this](WebResponse* response) { blockedName_ = keepAnswer(response); },
                         [this](WebResponse* response) { showAnswer(response, blockedName_); }));
}

void BlockUserScreenState::blockCompletion(WebResponse* response) {
    showAnswer(response, keepAnswer(response));
}

std::string BlockUserScreenState::keepAnswer(WebResponse* response) {
    if (!response || !response->getError().empty())
        return "";
    // The id is taken once, up front, because it comes from the current match, which is among
    // those removed below. Looking it up again afterwards could give another opponent or 0.
    const int opponent = opponentId();
    // Read before the matches go: the name may only be known from them.
    const Player* player = Player::getPlayer(opponent);
    const std::string name = player ? player->getName() : "";
    MatchController::getInstance()->removeMatchesWithOpponent(opponent);
    return name;
}

void BlockUserScreenState::showAnswer(WebResponse* response, const std::string& name) {
    if (response && response->getError().empty()) {
        ReportScreenState* report = ReportScreenState::getInstance();
        // The observer is registered before changeState so that it is in place when the report
        // step is entered. It captures the name by value, as it can run after this method has
        // returned, and shows the confirmation on whichever screen is current then.
        observeStateChange(report, [name] {
            if (BasicScreen* current = BasicScreen::getCurrentScreen())
                current->showDialog(Localiser::getText(BLOCKED_TEXT, name), BasicScreen::SUCCESS_DIALOG,
                                    BLOCKED_SECONDS, 0);
        });
        changeState(report);
        return;
    }
    // On failure the controller does not change, and the message is handed to the block dialog.
    FailedResponse::show(getDialog(), response);
}

}  // namespace pool
