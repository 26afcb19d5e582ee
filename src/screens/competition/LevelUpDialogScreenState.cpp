/*
 * Places the level-up dialog over a suitable screen and decides where the player goes afterwards.
 * The previous state set by the opener is used three times: as the screen to show beneath, as the
 * target on closing, and as the state stored for the league information. Both ways out record the
 * experience as viewed before they hand over the next state.
 */
#include "screens/competition/LevelUpDialogScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/AchievementScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/MainScreen.h"

namespace pool {

LevelUpDialogScreenState* LevelUpDialogScreenState::getInstance() {
    static LevelUpDialogScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LevelUpDialogScreenState(); });
}

ScreenState* LevelUpDialogScreenState::getReturnState() const {
    ScreenState* previous = getPreviousState();
    // This controller is ruled out as its own return state, since closing the dialog would
    // otherwise lead straight back to it.
    return previous && previous != this ? previous : MainScreenState::getInstance();
}

ScreenState* LevelUpDialogScreenState::show() {
    const std::string screen = getCurrentScreenName();
    if (screen == MainScreen::SCREEN_NAME || screen == AchievementScreen::SCREEN_NAME)
        return DialogController::show();
    visit().begin();
    // The return state's screen first; the dialog goes over it once it is shown.
    ScreenState* returnState = getReturnState();
    // The observer is registered before show() runs, so a state change made during that call still
    // opens the dialog.
    observeStateChange(returnState, visit().complete([this] { openDialog(); }));
    returnState->show();
    return this;
}

void LevelUpDialogScreenState::recordViewedXp() {
    Player::setViewedXp(Player::getCurrentPlayer()->getXp(), true);
}

ScreenState* LevelUpDialogScreenState::closedTo() {
    recordViewedXp();
    return getReturnState();
}

ScreenState* LevelUpDialogScreenState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    const std::string& name = item->getName();
    if (name == CLOSE_BUTTON)
        return back();
    if (name == LEAGUE_BUTTON) {
        // This way out does not pass through closedTo(), so the experience has to be recorded here
        // as well.
        recordViewedXp();
        // The league information returns to the stored state: the one this dialog returns to,
        // not whatever an earlier screen stored.
        storeState(getReturnState());
        return LeagueInformationScreenState::getInstance();
    }
    return this;
}

}  // namespace pool
