#include "screens/play/ForfeitScreenState.h"

#include "core/Singleton.h"
#include "model/Match.h"

namespace pool {

ForfeitScreenState* ForfeitScreenState::getInstance() {
    static ForfeitScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ForfeitScreenState(); });
}

ForfeitScreenState::ForfeitScreenState() : LeastFormState("forfeit", "Forfeit the match?") {}

void ForfeitScreenState::setMatch(Match* newMatch) {
    if (newMatch)
        newMatch->retain();
    if (match)
        match->release();
    match = newMatch;
}

}  // namespace pool
