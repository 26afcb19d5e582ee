/*
 * Runs the fan page's buttons: execute() picks the action by the item's name, and every action but
 * back returns this controller, so the page stays up. Liking is passed to the like prompt's shared
 * recording, rating to the server and RateHelper.
 */
#include "screens/menu/HelpFanScreenState.h"

#include <json/value.h>

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "net/ServerRequest.h"
#include "net/Twitter.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/RateHelper.h"
#include "screens/menu/LikeScreenState.h"
#include "screens/menu/RateScreenState.h"
#include "screens/menu/PromptDialogScreenState.h"
#include "screens/menu/SettingsScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

HelpFanScreenState* HelpFanScreenState::getInstance() {
    static HelpFanScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new HelpFanScreenState(); });
}

ScreenState* HelpFanScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // Back works only while the view is enabled; with a disabled view, or none, the controller
    // stays.
    if (current && current->isEnabled())
        return SettingsScreenState::getInstance();
    return this;
}

ScreenState* HelpFanScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == LIKE_BUTTON)
        return like();
    if (name == FOLLOW_BUTTON) {
        Twitter::openAppPage(FOLLOWED_ACCOUNT);
        return this;
    }
    if (name == RATE_BUTTON)
        return rate();
    return this;
}

ScreenState* HelpFanScreenState::like() {
    AnalyticsHelper::log(RateScreenState::CUSTOM_EVENT, LIKE_EVENT);
    // Not the prompt's own like(), which would also close a dialog and move on to the report step.
    LikeScreenState::recordLike();
    return this;
}

ScreenState* HelpFanScreenState::rate() {
    // Told twice: once here, once more by the rating itself.
    ServerRequest::requestServer(RateHelper::RATE_PATH, Json::Value(), ServerRequest::Method::POST, nullptr);
    // The refetch goes with this call alone; the request above passes no handler for its answer.
    RateHelper::rate(ServerRequest::getVersion(), PromptDialog::refetchCountedState());
    return this;
}

}  // namespace pool
