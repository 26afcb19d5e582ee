/*
 * Handles the tournament result dialog's two buttons and decides which screen lies under it.
 * Closing goes through back and so to the ladder, while continuing drops the current tournament
 * and moves on to the selection screen. A null item gives an empty name, matches neither button
 * and stays here.
 */
#include "screens/competition/KnockoutTournamentResultScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/KnockoutTournament.h"
#include "screens/competition/KnockoutTournamentScreen.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"

namespace pool {

KnockoutTournamentResultScreenState* KnockoutTournamentResultScreenState::getInstance() {
    static KnockoutTournamentResultScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new KnockoutTournamentResultScreenState(); });
}

void KnockoutTournamentResultScreenState::showBeneath() {
    // A ladder that is already the current screen is kept as it is rather than shown a second
    // time.
    if (getCurrentScreenName() != KnockoutTournamentScreen::SCREEN_NAME)
        KnockoutTournamentScreenState::getInstance()->show();
}

ScreenState* KnockoutTournamentResultScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == CLOSE_BUTTON)
        return back();
    if (name == CONTINUE_BUTTON) {
        closeDialog();
        // The tournament is over: nothing is left to return to.
        KnockoutTournament::clearCurrentKnockoutTournament();
        return KnockoutTournamentSelectionScreenState::getInstance();
    }
    return this;
}

ScreenState* KnockoutTournamentResultScreenState::closedTo() {
    // Opening the dialog stopped the ladder's timers; back on it, the statistics poll goes on.
    KnockoutTournamentScreenState* ladder = KnockoutTournamentScreenState::getInstance();
    // The poll is handed over as a callback for the change to the ladder, because at this point
    // the ladder has only been chosen and not yet returned to the caller.
    observeStateChange(ladder, [ladder] { ladder->updateMatchStats(0); });
    return ladder;
}

}  // namespace pool
