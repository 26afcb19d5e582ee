/*
 * Handles the buttons of two small controllers, the credits screen and the coming-soon popup. The
 * credits lead back to the settings, while the popup makes sure there is a screen beneath it and
 * closes to the tournament selection.
 */
#include "screens/menu/CreditsScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"
#include "screens/menu/CreditsScreen.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/SettingsScreenState.h"

namespace pool {

CreditsScreenState* CreditsScreenState::getInstance() {
    static CreditsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CreditsScreenState(); });
}

ScreenState* CreditsScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == BACK_BUTTON)
        return back();
    return this;
}

ScreenState* CreditsScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // A back press is ignored while the screen is disabled. With no current screen at all, the way
    // back stays open.
    if (current && !current->isEnabled())
        return this;
    return SettingsScreenState::getInstance();
}

ComingSoonDialogState* ComingSoonDialogState::getInstance() {
    static ComingSoonDialogState* instance = nullptr;
    return refSingleton(instance, [] { return new ComingSoonDialogState(); });
}

// If the main screen is already current it is kept as it is; from elsewhere the selection is shown
// first, so the popup has its cards behind it.
void ComingSoonDialogState::showBeneath() {
    // The tournament cards lie beneath the popup.
    if (getCurrentScreenName() != MainScreen::SCREEN_NAME)
        KnockoutTournamentSelectionScreenState::getInstance()->show();
}

ScreenState* ComingSoonDialogState::execute(engine::MenuItem* item) {
    if (item && item->getName() == CLOSE_BUTTON)
        return back();
    return this;
}

// The selection is the target even when the popup was opened over a main screen that was already
// there.
ScreenState* ComingSoonDialogState::closedTo() {
    return KnockoutTournamentSelectionScreenState::getInstance();
}

}  // namespace pool
