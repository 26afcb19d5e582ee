#include "screens/social/PlayerStatsScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

PlayerStatsScreenState* PlayerStatsScreenState::getInstance() {
    static PlayerStatsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PlayerStatsScreenState(); });
}

PlayerStatsScreenState::PlayerStatsScreenState() : LeastFormState("player_stats", "Player profile") {}

ScreenState* PlayerStatsScreenState::leadOn() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
