#include "screens/menu/LeagueMatchesScreenState.h"

#include "core/Singleton.h"
#include "model/MatchController.h"

namespace pool {

LeagueMatchesScreenState* LeagueMatchesScreenState::getInstance() {
    static LeagueMatchesScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueMatchesScreenState(); });
}

LeagueMatchesScreenState::LeagueMatchesScreenState() : LeastFormState("main_menu", "Your matches") {}

void LeagueMatchesScreenState::updateMatches() {
    MatchController::getInstance()->updateDataFromServer();
}

ScreenState* LeagueMatchesScreenState::leadOn() {
    return this;
}

}  // namespace pool
