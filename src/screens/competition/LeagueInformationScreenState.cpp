#include "screens/competition/LeagueInformationScreenState.h"

#include "core/Singleton.h"

namespace pool {

LeagueInformationScreenState* LeagueInformationScreenState::getInstance() {
    static LeagueInformationScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueInformationScreenState(); });
}

LeagueInformationScreenState::LeagueInformationScreenState() : LeastFormState("league_information", "League") {}

// Back to the stored return state (the main menu's league button stores itself).
ScreenState* LeagueInformationScreenState::leadOn() {
    return storedOrHome();
}

}  // namespace pool
