#pragma once

#include "screens/play/TableWaitState.h"

namespace pool {

// The table after the player's turn has passed to the opponent: the match with the opponent's
// turn marked, no play buttons, the panel of the player's other matches; a push for the watched
// match refreshes it and moves on to the opponent's replay, the next turn or the result. Most
// buttons behave as on the player's own table. GUI thread.
class PlayCompletedScreenState : public TableWaitState {
  public:
    static PlayCompletedScreenState* getInstance();

    // Refresh the watched match at the next show(); returns the controller.
    PlayCompletedScreenState* setShouldUpdateMatch();
    bool shouldUpdateMatch() const { return shouldUpdateMatch_; }

    ScreenState* show() override;
    ScreenState* back() override;

  protected:
    void viewDisplayed(PlayScreen* view) override;
    void viewEntered(PlayScreen* view) override;

  private:
    // Handed to the turn controller (the play view has no options, statistics or question
    // buttons).
    PlayCompletedScreenState()
        : TableWaitState({"btn_back", "btn_chat", "btn_help", "btn_favorites", "btn_cue_shop"}) {}

    bool shouldUpdateMatch_ = false;
};

}  // namespace pool
