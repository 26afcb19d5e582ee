/*
 * Shows the level-up dialog over the screen of the state it will return to, and records the
 * experience as seen when the player leaves it. Over the main menu or the achievement list the
 * dialog opens directly; from other screens show() first brings up the return state's screen and
 * waits for its change. Both ways out, back() and the league button, record the experience before
 * handing on the next state.
 */
#include "screens/competition/LevelUpDialogScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LevelUpDialog.h"
#include "screens/menu/MainScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {
const char* const MAIN_MENU_SCREEN = "main_menu";
const char* const ACHIEVEMENT_SCREEN = "achievement_list";
}  // namespace

LevelUpDialogScreenState* LevelUpDialogScreenState::getInstance() {
    static LevelUpDialogScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LevelUpDialogScreenState(); });
}

ScreenState* LevelUpDialogScreenState::getReturnState() const {
    ScreenState* previous = getPreviousState();
    // A previous state equal to this one would lead straight back into the dialog, so it counts as
    // none.
    return previous && previous != this ? previous : MainScreenState::getInstance();
}

ScreenState* LevelUpDialogScreenState::show() {
    const std::string screen = getCurrentScreenName();
    if (screen == MAIN_MENU_SCREEN || screen == ACHIEVEMENT_SCREEN) {
        showDialog();
        return this;
    }
    // The return state's screen first; the dialog goes over it once it is shown.
    ScreenState* returnState = getReturnState();
    // Registered before the return state's show(), so a change reported during that call is not
    // missed.
    observeStateChange(returnState, [this] { showDialog(); });
    returnState->show();
    return this;
}

void LevelUpDialogScreenState::showDialog() {
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    if (screen && screen->getDialogLayer(LevelUpDialog::DIALOG_LAYER)) {
        screen->showDialogLayer(LevelUpDialog::DIALOG_LAYER);
        return;
    }
    LevelUpDialog::create()->open();
}

// LevelUpDialog compares against the viewed experience while it is drawn, so this belongs to
// leaving the dialog, not to opening it.
void LevelUpDialogScreenState::recordViewedXp() {
    Player::setViewedXp(Player::getCurrentPlayer()->getXp(), true);
}

ScreenState* LevelUpDialogScreenState::back() {
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    BasicScreen* dialog = screen ? screen->getDialogLayer(LevelUpDialog::DIALOG_LAYER) : nullptr;
    if (!dialog || !dialog->isEnabled())
        return this;
    screen->removeDialogLayer(LevelUpDialog::DIALOG_LAYER);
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
        // This way out does not pass through back(), so it has to record the experience itself or
        // the same rise would still count as unseen.
        recordViewedXp();
        // The league information returns to the stored state: the one this dialog returns to,
        // not whatever an earlier screen stored.
        storeState(getReturnState());
        return LeagueInformationScreenState::getInstance();
    }
    return this;
}

}  // namespace pool
