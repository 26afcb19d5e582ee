#include "screens/menu/UpdateGooglePlayScreenState.h"

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "core/DisplayHelper.h"
#include "screens/menu/PromptDialogs.h"
#include "ui/BasicScreen.h"

namespace pool {

UpdateGooglePlayScreenState* UpdateGooglePlayScreenState::getInstance() {
    static UpdateGooglePlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new UpdateGooglePlayScreenState(); });
}

UpdateGooglePlayScreenState::UpdateGooglePlayScreenState()
    : PromptDialogScreenState(UpdateGooglePlayScreen::DIALOG_LAYER) {}

void UpdateGooglePlayScreenState::openDialog() {
    UpdateGooglePlayScreen::create()->open();
}

ScreenState* UpdateGooglePlayScreenState::show() {
    openDialog();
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
