/*
 * Builds the state object for a rule and mode pair, plain or eight-ball, through one of two shared
 * factories that hold no data.
 */
#include "model/MatchStateFactory.h"

#include "model/MatchState.h"

namespace pool {

// The static local is built once, on the first call, even when threads race for it.
const MatchStateFactory* MatchStateFactory::getInstance() {
    static const MatchStateFactory instance;
    return &instance;
}

MatchState* MatchStateFactory::create(const GameRule* rule, const GameMode* mode) const {
    return new MatchState(rule, mode);
}

const MatchStateFactory* EightBallMatchStateFactory::getInstance() {
    static const EightBallMatchStateFactory instance;
    return &instance;
}

MatchState* EightBallMatchStateFactory::create(const GameRule* rule, const GameMode* mode) const {
    return new EightBallMatchState(rule, mode);
}

}  // namespace pool
