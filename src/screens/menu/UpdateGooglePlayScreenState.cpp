/*
 * Puts the update prompt over the screen in view and opens the store page from the configured
 * address.
 */
#include "screens/menu/UpdateGooglePlayScreenState.h"

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "core/DisplayHelper.h"
#include "ui/BasicScreen.h"

namespace pool {

UpdateGooglePlayScreenState* UpdateGooglePlayScreenState::getInstance() {
    static UpdateGooglePlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new UpdateGooglePlayScreenState(); });
}

ScreenState* UpdateGooglePlayScreenState::show() {
    visit().begin();
    UpdateGooglePlayScreen::create()->open();
    // The prompt is opened first, and the screen is then dimmed and disabled if there is one; with
    // none, the prompt is still opened.
    if (BasicScreen* screen = BasicScreen::getCurrentScreen()) {
        screen->setDimmed(true);
        screen->setEnabled(false);
    }
    return this;
}

void UpdateGooglePlayScreenState::showLibraryUpdate() {
    DisplayHelper::openUrl(getConfigStr(STORE_ADDRESS_KEY, DEFAULT_STORE_ADDRESS));
}

}  // namespace pool
