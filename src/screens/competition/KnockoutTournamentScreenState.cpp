#include "screens/competition/KnockoutTournamentScreenState.h"

#include "core/Singleton.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"

namespace pool {

KnockoutTournamentScreenState* KnockoutTournamentScreenState::getInstance() {
    static KnockoutTournamentScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new KnockoutTournamentScreenState(); });
}

KnockoutTournamentScreenState::KnockoutTournamentScreenState() : LeastFormState("knockout_tournament", "Tournament") {}

void KnockoutTournamentScreenState::updateMatchStats(float) {
    // The ladder's polls of its entrants come with the ladder itself.
}

// The ladder's back leads to the tournament choice.
ScreenState* KnockoutTournamentScreenState::leadOn() {
    return KnockoutTournamentSelectionScreenState::getInstance();
}

}  // namespace pool
