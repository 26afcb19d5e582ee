#include "screens/social/StartMatchWithFacebookScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/StartMatchScreenState.h"

namespace pool {

StartMatchWithFacebookScreenState* StartMatchWithFacebookScreenState::getInstance() {
    static StartMatchWithFacebookScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchWithFacebookScreenState(); });
}

StartMatchWithFacebookScreenState::StartMatchWithFacebookScreenState() : LeastFormState("start_match_facebook", "Friends") {}

ScreenState* StartMatchWithFacebookScreenState::leadOn() {
    if (getStoredState() == StartMatchScreenState::getInstance())
        return StartMatchScreenState::getInstance();
    return LeagueMatchesScreenState::getInstance();
}

}  // namespace pool
