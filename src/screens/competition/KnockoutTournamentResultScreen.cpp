#include "screens/competition/KnockoutTournamentResultScreen.h"

#include "core/Localiser.h"
#include "model/KnockoutTournament.h"
#include "model/Player.h"
#include "net/ServerRequest.h"

namespace pool {

KnockoutTournamentResultScreen* KnockoutTournamentResultScreen::create() {
    return make(new KnockoutTournamentResultScreen());
}

void KnockoutTournamentResultScreen::display() {
    addObjects(DIALOG_LAYER, DIALOG_LAYER, InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(DIALOG_LAYER);
    KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament();
    const bool won = tournament && tournament->getWinningUserId() == ServerRequest::getCurrentUser();
    const int amount = !tournament ? 0 : won ? tournament->getFirstPrize() : tournament->getSecondPrize();
    addLabel(Localiser::getText(won ? FIRST_TEXT : SECOND_TEXT), getPositionFromDict(layout, POSITION), DIALOG_LAYER,
             POSITION, this);
    addLabel(amount, getPositionFromDict(layout, AMOUNT), DIALOG_LAYER, AMOUNT, this);
    if (engine::Node* coin = getObject(COIN))
        coin->setLocalZOrder(COIN_Z_ORDER);
    // The server has credited the prize; the balance shows it at once, but only once however often
    // the dialog is built, and the server's next balance replaces it.
    if (tournament && tournament->takePrizeForDisplay())
        Player::setCredits(Player::getCredits(CreditType::COINS) + amount, CreditType::COINS);
    QuillmoorScreen::display();
}

}  // namespace pool
