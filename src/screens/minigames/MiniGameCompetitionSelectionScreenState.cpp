#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

MiniGameCompetitionSelectionScreenState* MiniGameCompetitionSelectionScreenState::getInstance() {
    static MiniGameCompetitionSelectionScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionSelectionScreenState(); });
}

MiniGameCompetitionSelectionScreenState::MiniGameCompetitionSelectionScreenState() : LeastFormState("mini_game_competitions", "Events") {}

// The event list leads back to the main menu through the prompt chain, whatever return
// state a table stored before.
ScreenState* MiniGameCompetitionSelectionScreenState::leadOn() {
    return PesterScreenState::getInstance();
}

}  // namespace pool
