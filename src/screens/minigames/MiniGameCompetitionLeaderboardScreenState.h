#pragma once

#include "screens/minigames/MiniGameCompetitionLeastForm.h"

namespace pool {

// An event's leaderboard, opened from its details, which the way out leads back to.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class MiniGameCompetitionLeaderboardScreenState : public MiniGameCompetitionLeastForm {
  public:
    static MiniGameCompetitionLeaderboardScreenState* getInstance();

  protected:
    ScreenState* leadOn() override;

  private:
    MiniGameCompetitionLeaderboardScreenState();
};

}  // namespace pool
