#include "screens/play/MatchOverScreenState.h"

#include "core/Singleton.h"

namespace pool {

MatchOverScreenState* MatchOverScreenState::getInstance() {
    static MatchOverScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MatchOverScreenState(); });
}

MatchOverScreenState::MatchOverScreenState() : LeastFormState("match_results", "Match result") {}

}  // namespace pool
