#include "screens/competition/KnockoutTournamentScreenState.h"

#include "core/Singleton.h"

namespace pool {

KnockoutTournamentScreenState* KnockoutTournamentScreenState::getInstance() {
    static KnockoutTournamentScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new KnockoutTournamentScreenState(); });
}

KnockoutTournamentScreenState::KnockoutTournamentScreenState() : LeastFormState("knockout_tournament", "Tournament") {}

void KnockoutTournamentScreenState::updateMatchStats(float) {
    // The ladder's polls of its entrants come with the ladder itself.
}

}  // namespace pool
