#include "screens/play/MatchStatsScreenState.h"

#include "core/Singleton.h"

namespace pool {

MatchStatsScreenState* MatchStatsScreenState::getInstance() {
    static MatchStatsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MatchStatsScreenState(); });
}

MatchStatsScreenState::MatchStatsScreenState() : LeastFormState("gameplay", "Opponent's turn") {}

}  // namespace pool
