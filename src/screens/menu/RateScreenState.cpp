#include "screens/menu/RateScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "net/ServerRequest.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/RateHelper.h"

namespace pool {

RateScreenState* RateScreenState::getInstance() {
    static RateScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new RateScreenState(); });
}

ScreenState* RateScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == CLOSE_BUTTON) {
        AnalyticsHelper::log(CUSTOM_EVENT, RATE_EVENT, AnalyticsHelper::SUCCESS, "n");
        return back();
    }
    if (name == CONFIRM_BUTTON)
        return rate();
    return this;
}

ScreenState* RateScreenState::rate() {
    RateHelper::rate(ServerRequest::getVersion(), refetchCountedState());
    AnalyticsHelper::log(CUSTOM_EVENT, RATE_EVENT, AnalyticsHelper::SUCCESS, "y");
    return back();
}

}  // namespace pool
