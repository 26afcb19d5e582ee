/*
 * Replays the opponent's last turn, using the turn's first and final move numbers as the window.
 * It can be opened directly through show, or through showWhenReady, which fetches first and
 * changes to this state when the answer is in.
 */
#include "screens/play/ReplayOpponentScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "ui/BasicScreen.h"

namespace pool {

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
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return true;
    setWindow(match->getOpponentLastTurnFirstMoveNum(), match->getOpponentLastTurnFinalMoveNum());
    return match->shouldUpdateMoves(firstMoveNum, lastMoveNum);
}

void ReplayOpponentScreenState::getReplayMoves() {
    ++pendingMoveSteps;
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, DIALOG_DELAY);
    requestReplayMoves(PATH, 0, false);
}

void ReplayOpponentScreenState::configureReplayMatchPocketedBalls(int index) {
    configureTurnPocketedBalls(index);
}

void ReplayOpponentScreenState::showWhenReady() {
    // The event is pushed after a failed fetch too; the screen then opens all the same, and
    // startReplay asks again whether moves are needed.
    addListener(REPLAY_MOVES_UPDATED, [this](engine::EventCustom*) { replaysFetchedShow(); });
    if (Match* match = MatchController::getInstance()->getCurrentMatch())
        setWindow(match->getOpponentLastTurnFirstMoveNum(), match->getOpponentLastTurnFinalMoveNum());
    getReplayMoves();
}

void ReplayOpponentScreenState::replaysFetchedShow() {
    // Removed before the change of state, because startReplay may listen for the same event and a
    // later answer must not switch here again.
    removeListener(REPLAY_MOVES_UPDATED);
    changeState(this);
}

}  // namespace pool
