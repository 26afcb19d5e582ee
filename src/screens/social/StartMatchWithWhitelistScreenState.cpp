#include "screens/social/StartMatchWithWhitelistScreenState.h"

#include "core/Singleton.h"
#include "screens/play/StartMatchScreenState.h"

namespace pool {

StartMatchWithWhitelistScreenState* StartMatchWithWhitelistScreenState::getInstance() {
    static StartMatchWithWhitelistScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchWithWhitelistScreenState(); });
}

StartMatchWithWhitelistScreenState::StartMatchWithWhitelistScreenState() : LeastFormState("start_match_whitelist", "Favourites") {}

ScreenState* StartMatchWithWhitelistScreenState::leadOn() {
    return StartMatchScreenState::getInstance();
}

}  // namespace pool
