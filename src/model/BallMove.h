#pragma once

#include <chipmunk/chipmunk.h>

#include "engine/base/Ref.h"

namespace pool {

// Where one ball stood after a recorded shot; replays rebuild the table from these. Owned by
// the shot record that lists it. GUI thread.
class BallMove : public engine::Ref {
  public:
    // (-12345, -12345) means off the table.
    BallMove(int ballId, int matchId, double x, double y);

    // A new ball move with one reference, owned by the caller.
    BallMove* clone() const;

    int getBallId() const { return ballId_; }
    int getMatchId() const { return matchId_; }
    cpVect getPos() const { return pos_; }

  private:
    int ballId_;
    int matchId_;
    cpVect pos_;
};

}  // namespace pool
