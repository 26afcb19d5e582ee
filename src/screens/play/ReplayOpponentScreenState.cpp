/*
 * Replays the opponent's last turn, either opened directly through show() or fetched ahead by
 * showWhenReady(), which switches to this controller when the moves have come.
 */
#include "screens/play/ReplayOpponentScreenState.h"

#include "core/Singleton.h"
#include "model/Match.h"
#include "model/MatchController.h"

namespace pool {

namespace {

std::pair<int, int> opponentTurn(const Match& match) {
    return {match.getOpponentLastTurnFirstMoveNum(), match.getOpponentLastTurnFinalMoveNum()};
}

}  // namespace

ReplayOpponentScreenState* ReplayOpponentScreenState::getInstance() {
    static ReplayOpponentScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReplayOpponentScreenState(); });
}

ScreenState* ReplayOpponentScreenState::show() {
    if (Match* match = MatchController::getInstance()->getCurrentMatch())
        match->setHasShownOpponentReplay(true);
    return ReplayScreenState::show();
}

bool ReplayOpponentScreenState::shouldUpdateMoves() {
    return updateWindow(opponentTurn);
}

void ReplayOpponentScreenState::getReplayMoves() {
    fetchReplayMoves(PATH, 0, false, DIALOG_DELAY);
}

void ReplayOpponentScreenState::configureReplayMatchPocketedBalls(int index) {
    configureTurnPocketedBalls(index);
}

void ReplayOpponentScreenState::showWhenReady() {
    // Set before the request, so that the event raised by the answer finds its listener.
    addListener(REPLAY_MOVES_UPDATED, [this](engine::EventCustom*) { replaysFetchedShow(); });
    if (Match* match = MatchController::getInstance()->getCurrentMatch()) {
        const auto [first, last] = opponentTurn(*match);
        // The window is set by hand, since shouldUpdateMoves() has not run yet on this path.
        setWindow(first, last);
    }
    getReplayMoves();
}

void ReplayOpponentScreenState::replaysFetchedShow() {
    // Removed before the change of state, because the replay started by it may listen to the same
    // event for its own fetch.
    removeListener(REPLAY_MOVES_UPDATED);
    changeState(this);
}

}  // namespace pool
