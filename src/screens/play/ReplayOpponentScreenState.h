#pragma once

#include "screens/play/ReplayScreenState.h"

namespace pool {

// The replay of the opponent's last turn before the player's own turn or the result; also the
// base of live watching. Opening it marks the turn's replay as shown. GUI thread.
class ReplayOpponentScreenState : public ReplayScreenState {
  public:
    static constexpr const char* PATH = "opponent_replay_moves";
    // The wait dialog comes up only when the answer takes longer than this.
    static constexpr float DIALOG_DELAY = 2.0f;

    static ReplayOpponentScreenState* getInstance();

    ScreenState* show() override;
    bool shouldUpdateMoves() override;
    void getReplayMoves() override;
    void configureReplayMatchPocketedBalls(int index) override;

    // Fetches the opponent's turn while another screen stays up; the answer switches here, and
    // the replay then starts from the stored moves without a second request.
    void showWhenReady();
    void replaysFetchedShow();

  protected:
    ReplayOpponentScreenState() = default;
};

}  // namespace pool
