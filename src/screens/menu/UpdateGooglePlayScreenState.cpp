#include "screens/menu/UpdateGooglePlayScreenState.h"

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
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
    if (BasicScreen* screen = BasicScreen::getCurrentScreen()) {
        screen->setDimmed(true);
        screen->setEnabled(false);
    }
    return this;
}

ScreenState* UpdateGooglePlayScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == CLOSE_BUTTON)
        return back();
    if (name == CONFIRM_BUTTON) {
        showLibraryUpdate();
        return back();
    }
    return this;
}

void UpdateGooglePlayScreenState::showLibraryUpdate() {
    DisplayHelper::openUrl(getConfigStr(STORE_ADDRESS_KEY, DEFAULT_STORE_ADDRESS));
}

}  // namespace pool
