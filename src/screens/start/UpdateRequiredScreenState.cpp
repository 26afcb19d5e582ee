/*
 * Answers the button of the view for an outdated version by opening the store page; execute()
 * returns this controller for any item, also a null one, so the view stays up.
 */
#include "screens/start/UpdateRequiredScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "core/DisplayHelper.h"

namespace pool {

UpdateRequiredScreenState* UpdateRequiredScreenState::getInstance() {
    static UpdateRequiredScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new UpdateRequiredScreenState(); });
}

ScreenState* UpdateRequiredScreenState::execute(engine::MenuItem* item) {
    // The empty id is this application's own page.
    if (item && item->getName() == UpdateRequiredScreen::BUTTON)
        DisplayHelper::openAppStore("", false);
    return this;
}

}  // namespace pool
