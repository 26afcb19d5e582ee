/*
 * Gives the shared replay controller a window of one move, the match's last, and the request that
 * fetches it. The base plays it and, on stepping back, lowers the window's start.
 */
#include "screens/play/ReplayLastMoveScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "ui/BasicScreen.h"

namespace pool {

ReplayLastMoveScreenState* ReplayLastMoveScreenState::getInstance() {
    static ReplayLastMoveScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReplayLastMoveScreenState(); });
}

bool ReplayLastMoveScreenState::shouldUpdateMoves() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return true;
    // With a last move of 12 the window is 12 to 12, and getReplayMoves sends the same 12 as
    // move_num.
    setWindow(match->getLastMoveNum(), match->getLastMoveNum());
    return match->shouldUpdateMoves(firstMoveNum, lastMoveNum);
}

void ReplayLastMoveScreenState::getReplayMoves() {
    ++pendingMoveSteps;
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText("msg_loading"), BasicScreen::WAIT_DIALOG, 0, 0);
    requestReplayMoves(PATH, lastMoveNum, true);
}

void ReplayLastMoveScreenState::configureReplayMatchPocketedBalls(int index) {
    configureTurnPocketedBalls(index);
}

}  // namespace pool
