/*
 * Opens the profile, asks the server for fresh data and handles the buttons: achievements leads on
 * after this state is stored, and back goes to PesterScreenState whatever came before.
 */
#include "screens/social/PlayerStatsScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "screens/competition/AchievementScreenState.h"
#include "screens/menu/PesterScreenState.h"

namespace pool {

PlayerStatsScreenState* PlayerStatsScreenState::getInstance() {
    static PlayerStatsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PlayerStatsScreenState(); });
}

ScreenState* PlayerStatsScreenState::show() {
    ScreenController::show();
    if (Player* player = Player::getCurrentPlayer()) {
        player->updatePlayerFromServer();
        // A division id of -1 leaves the conference alone, so then only the player is refreshed.
        if (player->getDivisionId() != -1)
            Conference::getCurrentConference()->updateConferenceFromServer();
    }
    return this;
}

ScreenState* PlayerStatsScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == ACHIEVEMENTS_BUTTON) {
        storeCurrentState();
        return AchievementScreenState::getInstance();
    }
    return this;
}

ScreenState* PlayerStatsScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // A press on back while the current screen is disabled is ignored, and this state stays.
    if (current && !current->isEnabled())
        return this;
    return PesterScreenState::getInstance();
}

}  // namespace pool
