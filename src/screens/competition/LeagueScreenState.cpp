#include "screens/competition/LeagueScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

LeagueScreenState* LeagueScreenState::getInstance() {
    static LeagueScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueScreenState(); });
}

LeagueScreenState::LeagueScreenState() : LeastFormState("league", "League") {}

ScreenState* LeagueScreenState::leadOn() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
