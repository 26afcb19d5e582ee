#include "screens/competition/LeagueInformationScreenState.h"

#include "core/Singleton.h"

namespace pool {

LeagueInformationScreenState* LeagueInformationScreenState::getInstance() {
    static LeagueInformationScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueInformationScreenState(); });
}

LeagueInformationScreenState::LeagueInformationScreenState() : LeastFormState("league_information", "League") {}

}  // namespace pool
