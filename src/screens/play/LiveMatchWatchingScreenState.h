#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The opponent's turn of a live match, watched as it happens.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class LiveMatchWatchingScreenState : public LeastFormState {
  public:
    static LiveMatchWatchingScreenState* getInstance();

    // Forgets the cue that the opponent's aim stream last showed.
    void resetOpponentCueId() { opponentCueId_ = NO_CUE; }
    int getOpponentCueId() const { return opponentCueId_; }
    // Seconds the watching waits before it first asks for the opponent's shot.
    void setTimerDelayAmount(int seconds) { timerDelayAmount_ = seconds; }
    int getTimerDelayAmount() const { return timerDelayAmount_; }

  private:
    static constexpr int NO_CUE = -1;

    LiveMatchWatchingScreenState();

    int opponentCueId_ = NO_CUE;
    int timerDelayAmount_ = 0;
};

}  // namespace pool
