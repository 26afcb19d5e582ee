#include "screens/minigames/ClearTableScreenState.h"

#include "core/Singleton.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"

namespace pool {

ClearTableScreenState* ClearTableScreenState::getInstance() {
    static ClearTableScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ClearTableScreenState(); });
}

ClearTableScreenState::ClearTableScreenState() : MiniGameCompetitionLeastForm("clear_table", "Clear the table") {}

ScreenState* ClearTableScreenState::leadOn() {
    return MiniGameCompetitionSelectionScreenState::getInstance();
}

}  // namespace pool
