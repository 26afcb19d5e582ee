#include "screens/competition/KnockoutTournamentSelectionScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

KnockoutTournamentSelectionScreenState* KnockoutTournamentSelectionScreenState::getInstance() {
    static KnockoutTournamentSelectionScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new KnockoutTournamentSelectionScreenState(); });
}

KnockoutTournamentSelectionScreenState::KnockoutTournamentSelectionScreenState() : LeastFormState("main_tournament", "Tournaments") {}

ScreenState* KnockoutTournamentSelectionScreenState::leadOn() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
