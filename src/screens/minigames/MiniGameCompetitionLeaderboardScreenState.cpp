#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"

#include "core/Singleton.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"

namespace pool {

MiniGameCompetitionLeaderboardScreenState* MiniGameCompetitionLeaderboardScreenState::getInstance() {
    static MiniGameCompetitionLeaderboardScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionLeaderboardScreenState(); });
}

MiniGameCompetitionLeaderboardScreenState::MiniGameCompetitionLeaderboardScreenState() : MiniGameCompetitionLeastForm("events_leaderboard", "Leaderboard") {}

ScreenState* MiniGameCompetitionLeaderboardScreenState::leadOn() {
    return MiniGameCompetitionInformationScreenState::getInstance();
}

}  // namespace pool
