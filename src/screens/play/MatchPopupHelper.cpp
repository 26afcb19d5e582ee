/*
 * Builds the table view for the popups and finds the opponent they name.
 */
#include "screens/play/MatchPopupHelper.h"

#include "model/Match.h"
#include "model/Player.h"
#include "screens/play/PlayScreen.h"

namespace pool {

BasicScreen* MatchPopupHelper::showTable(const std::function<void()>& displayed) {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    PlayScreen* table = PlayScreen::create();
    // Set before init(), so the callback is in place when loading ends.
    table->loadedCallback = displayed;
    table->init();
    return table;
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
