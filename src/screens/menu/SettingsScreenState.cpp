/*
 * Routes the taps of the settings layer by item name and leads the back key to the prompt chain.
 * Most buttons return the next screen's controller; help and more games open something outside the
 * menu and then pass the item on to MainMenuScreenState::execute, as do unknown names.
 */
#include "screens/menu/SettingsScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "net/platform/AdHelper.h"
#include "net/platform/FaqHelper.h"
#include "screens/menu/CreditsScreenState.h"
#include "screens/menu/GameSettingsScreenState.h"
#include "screens/menu/HelpFanScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/TutorialListScreenState.h"
#include "screens/start/AccountSettingsScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"

namespace pool {

SettingsScreenState* SettingsScreenState::getInstance() {
    static SettingsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new SettingsScreenState(); });
}

ScreenState* SettingsScreenState::execute(engine::MenuItem* item) {
    // With a null item the name is empty, no button matches, and the base routing receives the
    // null.
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    if (name == GENERAL_BUTTON)
        return GameSettingsScreenState::getInstance();
    if (name == ACCOUNT_BUTTON) {
        storeState(this);
        return AccountSettingsScreenState::getInstance();
    }
    // The update check is switched off before the help desk opens, so the flag is already set when
    // the player returns.
    if (name == HELP_BUTTON) {
        // Coming back from the help desk is no return from the background worth a refresh.
        ConfigUpdateScreenState::getInstance()->setShouldCheckUpdates(false);
        FaqHelper::showFaq("", nullptr);
        return MainMenuScreenState::execute(item);
    }
    if (name == MORE_GAMES_BUTTON) {
        AdHelper::showMoreApps();
        return MainMenuScreenState::execute(item);
    }
    // The tutorial list is told about the current state before it is returned, while that state is
    // still this one.
    if (name == TUTORIAL_BUTTON) {
        TutorialListScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        return TutorialListScreenState::getInstance();
    }
    if (name == FAN_BUTTON)
        return HelpFanScreenState::getInstance();
    if (name == CREDITS_BUTTON)
        return CreditsScreenState::getInstance();
    return MainMenuScreenState::execute(item);
}

// Returning this keeps the settings open while the current screen is disabled, as under a dialog.
// Without a current screen the way back is free.
ScreenState* SettingsScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->isEnabled())
        return this;
    return PesterScreenState::getInstance();
}

}  // namespace pool
