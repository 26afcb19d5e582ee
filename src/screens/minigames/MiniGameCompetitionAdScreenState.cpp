#include "screens/minigames/MiniGameCompetitionAdScreenState.h"

#include "core/Singleton.h"
#include "net/platform/AdHelper.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"

namespace pool {

MiniGameCompetitionAdScreenState* MiniGameCompetitionAdScreenState::getInstance() {
    static MiniGameCompetitionAdScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionAdScreenState(); });
}

MiniGameCompetitionAdScreenState::MiniGameCompetitionAdScreenState() : MiniGameCompetitionLeastForm("events_ad", "Entry video") {}

ScreenState* MiniGameCompetitionAdScreenState::leadOn() {
    return MiniGameCompetitionInformationScreenState::getInstance();
}

void MiniGameCompetitionAdScreenState::prepareAd() {
    AdHelper::prepare(AdHelper::getVideoAdName());
}

}  // namespace pool
