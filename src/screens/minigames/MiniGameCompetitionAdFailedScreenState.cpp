#include "screens/minigames/MiniGameCompetitionAdFailedScreenState.h"

#include "core/Singleton.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"

namespace pool {

MiniGameCompetitionAdFailedScreenState* MiniGameCompetitionAdFailedScreenState::getInstance() {
    static MiniGameCompetitionAdFailedScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionAdFailedScreenState(); });
}

MiniGameCompetitionAdFailedScreenState::MiniGameCompetitionAdFailedScreenState() : MiniGameCompetitionLeastForm("events_ad_failed", "Video unavailable") {}

ScreenState* MiniGameCompetitionAdFailedScreenState::leadOn() {
    return MiniGameCompetitionInformationScreenState::getInstance();
}

}  // namespace pool
