/*
 * Turns taps on the tournament cards into entries and leads to the ladder. Hosting a page of cards
 * calls updateTournamentConfig(), whose answer fills the layer; a tap then goes from execute() to
 * chooseCard(), which checks the card and the player's coins before sending the entry. The answer
 * returns through one of two handlers, and both first drop the pair of waits that chooseCard()
 * registered. On success the ladder takes over, with its first match timed from here if the
 * bracket is already full.
 */
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/MenuItem.h"
#include "model/KnockoutTournament.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/menu/CreditsScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

KnockoutTournamentSelectionScreenState* KnockoutTournamentSelectionScreenState::getInstance() {
    static KnockoutTournamentSelectionScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new KnockoutTournamentSelectionScreenState(); });
}

// Takes the back button and the cards itself and leaves every other button to the main menu, which
// hosts this page.
ScreenState* KnockoutTournamentSelectionScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return PesterScreenState::getInstance();
    if (startsWith(name, KnockoutTournamentSelectionLayer::CARD_PREFIX))
        return chooseCard(item);
    return MainMenuScreenState::execute(item);
}

ScreenState* KnockoutTournamentSelectionScreenState::back() {
    return backTo(PesterScreenState::getInstance());
}

void KnockoutTournamentSelectionScreenState::updateTournamentConfig() {
    // Registered before the request goes out, so that even an immediate answer finds its handler.
    visit().await(KnockoutTournament::HAS_UPDATED_TOURNAMENT,
                    [this](engine::Ref* object) { handleTournamentConfigUpdate(object); });
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(LIST_WAIT_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    KnockoutTournament::updateConfiguration();
}

void KnockoutTournamentSelectionScreenState::handleTournamentConfigUpdate(engine::Ref* object) {
    auto* response = dynamic_cast<WebResponse*>(object);
    MainScreen* menu = getMainScreen();
    // The layer hides the wait dialog itself once its cards are built, so only the failure path
    // below has to hide dialogs. An object of another type counts as a failure.
    if (response && response->getError().empty()) {
        if (KnockoutTournamentSelectionLayer* layer = getLayer())
            layer->showKnockoutTournaments();
        return;
    }
    if (menu) {
        menu->hideAllDialogs(0);
        FailedResponse::show(menu, response);
    }
}

// Called only for an item whose name matched the card prefix, so item is not null. The coming-soon
// check precedes any change of state, so such a card leaves no pending tournament and no waits
// behind.
ScreenState* KnockoutTournamentSelectionScreenState::chooseCard(engine::MenuItem* item) {
    // The button stores its index in the pointer value itself, not at an address. A value of 2
    // picks the third offered tournament, and a negative one becomes a huge size_t that the range
    // check rejects.
    const auto index = static_cast<size_t>(reinterpret_cast<intptr_t>(item->getUserData()));
    const std::vector<KnockoutTournament*>& offered = KnockoutTournament::getKnockoutTournaments();
    if (index >= offered.size())
        return this;
    KnockoutTournament* card = offered[index];
    const int configId = card->getConfigId();
    // Shown, not playable yet.
    if (configId >= FIRST_COMING_SOON_ID)
        return ComingSoonDialogState::getInstance();
    // Held apart from the current tournament until the server has taken the entry.
    KnockoutTournament::setPendingKnockoutTournament(card);
    // Clears the waits of an earlier tap, so that one answer is not handled twice.
    stopObservingEntry();
    visit().await(KnockoutTournament::ENTERED_TOURNAMENT_FAILURE,
                    [this](engine::Ref* object) { handleTournamentEnterFailure(object); });
    visit().await(KnockoutTournament::HAS_UPDATED_TOURNAMENT_PLAYERS,
                    [this](engine::Ref*) { handleTournamentEnterComplete(); });
    // Having exactly the fee is enough: with a fee of 50, 50 coins enter and 49 lead to the
    // credits dialog. Nothing has been sent at this point, so undoing the waits and the pending
    // card fully withdraws the attempt.
    if (Player::getCredits(CreditType::COINS) < card->getEntryCost()) {
        stopObservingEntry();
        KnockoutTournament::setPendingKnockoutTournament(nullptr);
        storeCurrentState();
        CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        return MoreCoinsScreenState::getInstance();
    }
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(ENTRY_WAIT_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    card->enter();
    return this;
}

// The two names are always dropped together, since a single entry ends in one or the other. The
// ladder also awaits the players' update, so a wait left here could answer a request that is not
// an entry.
void KnockoutTournamentSelectionScreenState::stopObservingEntry() {
    visit().forget(KnockoutTournament::ENTERED_TOURNAMENT_FAILURE);
    visit().forget(KnockoutTournament::HAS_UPDATED_TOURNAMENT_PLAYERS);
}

void KnockoutTournamentSelectionScreenState::handleTournamentEnterFailure(engine::Ref* object) {
    stopObservingEntry();
    if (BasicScreen* current = BasicScreen::getCurrentScreen()) {
        current->hideAllDialogs(0);
        FailedResponse::show(current, dynamic_cast<WebResponse*>(object));
    }
}

void KnockoutTournamentSelectionScreenState::handleTournamentEnterComplete() {
    stopObservingEntry();
    KnockoutTournamentScreenState* ladder = KnockoutTournamentScreenState::getInstance();
    // Registered before changeState() so the callback is in place when the ladder reports itself
    // shown. It reads the current tournament at that moment rather than capturing the tapped card.
    // If seats are still open no match is timed, and the ladder's own entrant poll carries on.
    observeStateChange(ladder, [ladder] {
        KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament();
        // The entry filled the last seat: the round's match follows once the ladder is up.
        if (tournament && tournament->canStartRound())
            ladder->scheduleMatchStart(MATCH_START_DELAY);
    });
    changeState(ladder);
}

}  // namespace pool
