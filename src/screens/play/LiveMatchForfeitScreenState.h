#pragma once

#include "screens/play/ForfeitScreenState.h"
#include "screens/play/LiveMatchRouting.h"

namespace pool {

// The forfeit confirmation over a live table: confirming forfeits as the turn-based prompt does;
// cancelling returns to the live table while the turn has time left, else reads the live match
// again and goes where it now stands (the result, the own turn or the watcher, with a new table
// view). GUI thread.
class LiveMatchForfeitScreenState : public ForfeitScreenState {
  public:
    static LiveMatchForfeitScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* back() override;
    void didEnterBackground() override;

    void handleCurrentLiveMatchUpdated(engine::Ref* object) { routing_.handleCurrentLiveMatchUpdated(object); }
    void handleCurrentLiveMatchCompleted(engine::Ref* object) { routing_.handleCurrentLiveMatchCompleted(object); }

    int getMatchId() const { return matchId_; }

  private:
    LiveMatchForfeitScreenState() : routing_(this, true) {}

    int matchId_ = 0;
    LiveMatchRouting routing_;
};

}  // namespace pool
