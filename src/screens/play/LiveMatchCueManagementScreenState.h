#pragma once

#include "screens/play/LiveMatchRouting.h"
#include "screens/shop/CueManagementScreenState.h"

namespace pool {

class TimerUI;

// The cue collection opened from a live turn, with the turn timer counting on it. Leaving it
// returns to the turn while the turn has time; once "turn_ended" came while shopping, it reads
// the live match again and goes where it now stands. GUI thread.
class LiveMatchCueManagementScreenState : public CueManagementScreenState {
  public:
    static constexpr const char* SCREEN_NAME = "cue_management";
    static constexpr int TIMER_Z_ORDER = 200;

    static LiveMatchCueManagementScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* back() override;
    void didEnterBackground() override;

    void screenShown();
    void startTimer();
    void handleTurnTimedOut(engine::Ref* object);
    void handleCurrentLiveMatchUpdated(engine::Ref* object) { routing_.handleCurrentLiveMatchUpdated(object); }
    void handleCurrentLiveMatchCompleted(engine::Ref* object) { routing_.handleCurrentLiveMatchCompleted(object); }

    bool hasTurnEnded() const { return hasTurnEnded_; }
    int getMatchId() const { return matchId_; }
    TimerUI* getTimer() const;

  private:
    LiveMatchCueManagementScreenState() : routing_(this, visit(), false) {}

    int matchId_ = 0;
    bool hasTurnEnded_ = false;
    LiveMatchRouting routing_;
};

}  // namespace pool
