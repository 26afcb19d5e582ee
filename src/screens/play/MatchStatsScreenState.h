#pragma once

#include "screens/play/TableWaitState.h"

namespace pool {

// The table of a turn-based match while it is the opponent's turn: the balls where they stand,
// the opponent's turn marked, nothing to shoot; a push for the waiting match refreshes it and
// moves on to the coin toss, the opponent's replay, the player's turn or the result. GUI thread.
class MatchStatsScreenState : public TableWaitState {
  public:
    static MatchStatsScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

  protected:
    void viewDisplayed(PlayScreen* view) override;
    ScreenState* route() override;

  private:
    // Handed to the turn controller (the play view has no shop, cue, options, statistics or
    // question buttons).
    MatchStatsScreenState() : TableWaitState({"btn_help", "btn_chat", "btn_favorites"}) {}
};

}  // namespace pool
