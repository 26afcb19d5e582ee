#pragma once

#include "screens/play/ReplayScreenState.h"

namespace pool {

// The replay of the whole match, move 1 to the last, from the result's full-replay button. The
// replay match is played in the start state, so that every move is asked what it may do from
// the beginning of the match. GUI thread.
class ReplayFullGameScreenState : public ReplayScreenState {
  public:
    static constexpr const char* PATH = "full_replay_moves";

    static ReplayFullGameScreenState* getInstance();

    bool shouldUpdateMoves() override;
    void configureReplayMoves() override;
    void getReplayMoves() override;
    void handleReplayMovesResponse(WebResponse* response) override;
    void configureReplayMatchPocketedBalls(int index) override;
    void configureReplayBallPositions() override;

  protected:
    ReplayFullGameScreenState() = default;

  private:
    void putInStartState();
};

}  // namespace pool
