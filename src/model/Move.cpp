/*
 * Deep-copies a move, releases the ball moves it lists when it is destroyed, and looks up the text
 * of its foul.
 */
#include "model/Move.h"

#include "core/Localiser.h"
#include "model/BallMove.h"

namespace pool {

Move::Move(int moveNum, int userId, int matchId, int cueId)
    : currentCueId_(cueId), matchId_(matchId), userId_(userId), moveNum_(moveNum) {}

Move::~Move() {
    for (BallMove* ballMove : ballMoves_) {
        ballMove->release();
    }
}

Move* Move::clone() const {
    // Fields are copied one by one, so a field added to Move needs its own line here, or the copy
    // keeps the default value.
    Move* copy = new Move(moveNum_, userId_, matchId_, currentCueId_);
    copy->force_ = force_;
    copy->cueAngle_ = cueAngle_;
    copy->spinRadius_ = spinRadius_;
    copy->spinAngle_ = spinAngle_;
    copy->cuePos_ = cuePos_;
    copy->foulType_ = foulType_;
    copy->guidelineType_ = guidelineType_;
    copy->pocketedBalls_ = pocketedBalls_;
    for (const BallMove* ballMove : ballMoves_) {
        copy->ballMoves_.push_back(ballMove->clone());
    }
    return copy;
}

std::string Move::getFoulDescription() const {
    return Localiser::getText(FOUL_DESCRIPTION_KEY + std::to_string(foulType_));
}

}  // namespace pool
