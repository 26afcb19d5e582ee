#pragma once

#include "screens/play/ReplayScreenState.h"

namespace pool {

// The replay of the match's last move, from the replay button of the play, after-turn and
// waiting tables; stepping back reaches earlier moves. GUI thread.
class ReplayLastMoveScreenState : public ReplayScreenState {
  public:
    static constexpr const char* PATH = "last_replay_move";

    static ReplayLastMoveScreenState* getInstance();

    bool shouldUpdateMoves() override;
    void getReplayMoves() override;
    void configureReplayMatchPocketedBalls(int index) override;

  protected:
    ReplayLastMoveScreenState() = default;
};

}  // namespace pool
