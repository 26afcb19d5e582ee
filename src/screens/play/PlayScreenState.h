#pragma once

#include "screens/LeastFormState.h"

namespace pool {

// The player's own turn of a turn-based match.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class PlayScreenState : public LeastFormState {
  public:
    static PlayScreenState* getInstance();

    // Whether the next own-turn table moves the turn indicator to the player when it is shown;
    // the replays clear it before they hand the match back.
    void setShouldAnimateEarmark(bool animate) { shouldAnimateEarmark = animate; }

  private:
    PlayScreenState();

    bool shouldAnimateEarmark = true;
};

}  // namespace pool
