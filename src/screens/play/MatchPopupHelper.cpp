#include "screens/play/MatchPopupHelper.h"

#include "core/Localiser.h"
#include "model/Match.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/play/PlayScreen.h"

namespace pool {

BasicScreen* MatchPopupHelper::showTable(const std::function<void()>& displayed) {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    PlayScreen* table = PlayScreen::create();
    table->loadedCallback = displayed;
    table->init();
    return table;
}

void MatchPopupHelper::showRequestFailure(BasicScreen* popup, const WebResponse* response) {
    if (!popup)
        return;
    std::string text = response ? response->getErrorMessage() : "";
    if (!response || response->getStatusCode() == WebResponse::STATUS_JSON_PARSE_FAILED || text.empty())
        text = Localiser::getText(UNREADABLE_ANSWER_TEXT);
    // Showing a dialog hides the wait dialog first.
    popup->hideDialog(0);
    popup->showDialog(text, BasicScreen::ERROR_DIALOG, ERROR_SECONDS, 0);
}

Player* MatchPopupHelper::getOpponent(const Match* match, engine::RefPtr<Player>& holder) {
    if (!match)
        return nullptr;
    if (Player* opponent = Player::getPlayer(match->getOpponentId()))
        return opponent;
    if (!holder || holder->getServerId() != match->getOpponentId()) {
        Player* placeholder = Player::create(match->getOpponentId(), Player::PLACEHOLDER_NAME);
        holder.reset(placeholder);
        placeholder->release();
    }
    return holder.get();
}

}  // namespace pool
