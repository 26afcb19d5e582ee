/*
 * Answers the rating prompt's two buttons: each logs its answer and then closes the dialog through
 * back().
 */
#include "screens/menu/RateScreenState.h"

#include "core/Singleton.h"
#include "net/ServerRequest.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/RateHelper.h"

namespace pool {

RateScreenState* RateScreenState::getInstance() {
    static RateScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new RateScreenState(); });
}

ScreenState* RateScreenState::declined() {
    AnalyticsHelper::log(CUSTOM_EVENT, RATE_EVENT, AnalyticsHelper::SUCCESS, "n");
    return back();
}

ScreenState* RateScreenState::rate() {
    // The callback is handed over with the request, so the refetch waits for the server's answer
    // while the dialog closes at once.
    RateHelper::rate(ServerRequest::getVersion(), refetchCountedState());
    AnalyticsHelper::log(CUSTOM_EVENT, RATE_EVENT, AnalyticsHelper::SUCCESS, "y");
    return back();
}

}  // namespace pool
