#include "screens/play/ForfeitScreenState.h"

#include "core/Singleton.h"

namespace pool {

ForfeitScreenState* ForfeitScreenState::getInstance() {
    static ForfeitScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ForfeitScreenState(); });
}

ForfeitScreenState::ForfeitScreenState() : LeastFormState("forfeit", "Forfeit the match?") {}

}  // namespace pool
