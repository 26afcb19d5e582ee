#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"

#include "core/Singleton.h"

namespace pool {

MiniGameCompetitionSelectionScreenState* MiniGameCompetitionSelectionScreenState::getInstance() {
    static MiniGameCompetitionSelectionScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionSelectionScreenState(); });
}

MiniGameCompetitionSelectionScreenState::MiniGameCompetitionSelectionScreenState() : LeastFormState("mini_game_competitions", "Events") {}

}  // namespace pool
