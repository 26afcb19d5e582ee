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
    // The back key of a live table: the prompt for the match, with the table stored to come back
    // to; null while the table's back button is disabled (a shot in flight or being replayed).
    static ScreenState* openFromTable(Match* match);

    ScreenState* show() override;
    void didEnterBackground() override;

    void handleCurrentLiveMatchUpdated(engine::Ref* object) { routing_.handleCurrentLiveMatchUpdated(object); }
    void handleCurrentLiveMatchCompleted(engine::Ref* object) { routing_.handleCurrentLiveMatchCompleted(object); }

    int getMatchId() const { return matchId_; }

  private:
    LiveMatchForfeitScreenState() : routing_(this, visit(), true) {}

    // The clear-table mini game is never live.
    const std::set<std::string>& tableScreens() const override;
    // Cancelling (back()) returns to the live table while the turn has time left, else reads
    // the live match again and goes where it now stands.
    ScreenState* closedTo() override;

    int matchId_ = 0;
    LiveMatchRouting routing_;
};

}  // namespace pool
