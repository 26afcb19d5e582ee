/*
 * Narrows the replay base to a window of one move, so both bounds are the match's last move
 * number.
 */
#include "screens/play/ReplayLastMoveScreenState.h"

#include "core/Singleton.h"
#include "model/Match.h"

namespace pool {

ReplayLastMoveScreenState* ReplayLastMoveScreenState::getInstance() {
    static ReplayLastMoveScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReplayLastMoveScreenState(); });
}

bool ReplayLastMoveScreenState::shouldUpdateMoves() {
    return updateWindow([](const Match& match) { return std::pair{match.getLastMoveNum(), match.getLastMoveNum()}; });
}

void ReplayLastMoveScreenState::getReplayMoves() {
    // lastMoveNum is the bound that shouldUpdateMoves() has just stored, so that call has to come
    // first.
    fetchReplayMoves(PATH, lastMoveNum, true, 0);
}

void ReplayLastMoveScreenState::configureReplayMatchPocketedBalls(int index) {
    configureTurnPocketedBalls(index);
}

}  // namespace pool
