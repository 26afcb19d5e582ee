/*
 * Turns a menu item's name into a tutorial action and the state to continue with, and stores for
 * each tip whether it shows again.
 */
#include "ui/PoolTutorial.h"

#include "core/ConfigStore.h"
#include "ui/ScreenState.h"
#include "engine/ui/MenuItem.h"
#include "ui/BasicScreen.h"
#include "ui/QMCheckBox.h"

namespace pool {

ScreenState* PoolTutorial::execute(engine::MenuItem* item) {
    const std::string name = itemName(item);
    if (name == CLOSE_BUTTON) {
        BasicScreen* screen = BasicScreen::getCurrentScreen();
        hide(screen);
        if (screen)
            screen->setEnabled(true);
        return ScreenState::getStoredState();
    }
    if (name == TICK) {
        auto* box = dynamic_cast<QMCheckBox*>(item);
        // An item that is not a check box counts as unticked, so the tip keeps showing.
        const bool show = !(box && box->isChecked());
        // A tick on "hint_solid" stores false under "hint_stripe" as well, and unticking stores
        // true under both.
        if (getName() == SOLID_BALL_HINT_NAME || getName() == STRIPE_BALL_HINT_NAME) {
            setShouldShow(SOLID_BALL_HINT_NAME, show);
            setShouldShow(STRIPE_BALL_HINT_NAME, show);
        } else {
            setShouldShow(getName(), show);
        }
        return ScreenState::getCurrentState();
    }
    return nullptr;
}

void PoolTutorial::resetHints() {
    for (const char* name : HINT_NAMES)
        setConfigBool(name, true, true);
}

}  // namespace pool
