/*
 * Builds a ball's recorded position and makes independent copies from its four values.
 */
#include "model/BallMove.h"

namespace pool {

BallMove::BallMove(int ballId, int matchId, double x, double y)
    : ballId_(ballId), matchId_(matchId), pos_(cpv(x, y)) {}

BallMove* BallMove::clone() const {
    return new BallMove(ballId_, matchId_, pos_.x, pos_.y);
}

}  // namespace pool
