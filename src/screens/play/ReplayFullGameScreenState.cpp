/*
 * Replays the match from move 1 to its last move and works out the pocketed rows and ball
 * positions of the shown move from the recorded moves. The base may replace the replay match with
 * a fresh copy, so the start state is put on it after an answer and again before the moves are
 * laid out.
 */
#include "screens/play/ReplayFullGameScreenState.h"

#include "core/Singleton.h"
#include "model/Ball.h"
#include "model/BallMove.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool {

ReplayFullGameScreenState* ReplayFullGameScreenState::getInstance() {
    static ReplayFullGameScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReplayFullGameScreenState(); });
}

bool ReplayFullGameScreenState::shouldUpdateMoves() {
    return updateWindow([](const Match& match) { return std::pair{1, match.getLastMoveNum()}; });
}

void ReplayFullGameScreenState::putInStartState() {
    // There is no replay match after a first fetch that failed, and then nothing is set.
    if (replayMatch)
        replayMatch->setState(getStateByRuleAndMode(StartRule::getRule(), InitiatedMode::getMode()));
}

void ReplayFullGameScreenState::configureReplayMoves() {
    // Must come before the base call, which shows a move at once and needs the state in place.
    putInStartState();
    ReplayScreenState::configureReplayMoves();
}

void ReplayFullGameScreenState::getReplayMoves() {
    fetchReplayMoves(PATH, 0, false, 0);
}

void ReplayFullGameScreenState::handleReplayMovesResponse(WebResponse* response) {
    ReplayScreenState::handleReplayMovesResponse(response);
    putInStartState();
}

void ReplayFullGameScreenState::configureReplayMatchPocketedBalls(int index) {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    const int groupsAt = match ? match->getBallGroupChangedMoveNum() : -1;
    const int moveNum = moves[static_cast<size_t>(index)]->getMoveNum();
    // The comparison is strict: with the groups settled at move 7, move 7 itself is still built
    // from the earlier moves, and move 8 is the first to use the final lists.
    if (groupsAt != -1 && groupsAt < moveNum) {
        configureFinalPocketedBalls(index);
        return;
    }
    // Before the groups: each player's row holds what that player's own earlier moves pocketed.
    std::vector<int> user, opponent;
    const int me = ServerRequest::getCurrentUser();
    for (int i = 0; i < index; ++i) {
        Move* move = moves[static_cast<size_t>(i)];
        std::vector<int>& row = move->getUserId() == me ? user : opponent;
        row.insert(row.end(), move->getPocketedBalls().begin(), move->getPocketedBalls().end());
    }
    replayMatch->setUserPocketedBalls(user);
    replayMatch->setOpponentPocketedBalls(opponent);
}

void ReplayFullGameScreenState::configureReplayBallPositions() {
    // Read once before the loop, because the first addBall() ends the emptiness and the second
    // position would then look for a ball that is not there yet. Existing balls are matched by
    // position in the list, not by id.
    const bool hadNone = replayMatch->getBalls().empty();
    const std::vector<BallMove*>& positions = currentMove->getBallMoves();
    for (size_t i = 0; i < positions.size(); ++i) {
        const cpVect at = positions[i]->getPos();
        Ball* ball = nullptr;
        if (hadNone) {
            ball = new Ball(positions[i]->getBallId(), static_cast<int>(i), replayMatch->getId(), at.x, at.y);
            replayMatch->addBall(ball);
        } else if (i < replayMatch->getBalls().size()) {
            ball = replayMatch->getBalls()[i];
            ball->setPos(at);
        }
        if (ball && ball->isPocketed())
            ball->resetRotation();
    }
}

}  // namespace pool
