/*
 * Turns the season result pop-up's two buttons into the next state: close goes back, the other
 * opens the previous season.
 */
#include "screens/competition/LeagueResultPopUpScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/competition/PreviousLeagueScreenState.h"

namespace pool {

LeagueResultPopUpScreenState* LeagueResultPopUpScreenState::getInstance() {
    static LeagueResultPopUpScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueResultPopUpScreenState(); });
}

// A null item, like an unknown name, keeps the pop-up's state.
ScreenState* LeagueResultPopUpScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == CLOSE_BUTTON)
        return back();
    if (name == PREVIOUS_BUTTON)
        return PreviousLeagueScreenState::getInstance();
    return this;
}

// The opener's stored state has priority; the league screen serves only when none is stored.
ScreenState* LeagueResultPopUpScreenState::closedTo() {
    return storedStateOr(LeagueScreenState::getInstance());
}

}  // namespace pool
