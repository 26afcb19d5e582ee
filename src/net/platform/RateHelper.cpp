/*
 * Gates the store's rating prompt behind a chain of checks on stored configuration, and records
 * what the player did with it. While the server's verdict is unknown, canRate asks for it and
 * refuses, so a later call can get further once getRatedStatusCompletion has stored the reply.
 * showedRating and rate write the values that the next canRate reads.
 */
#include "net/platform/RateHelper.h"

#include <json/value.h>

#include <string>

#include "core/ConfigStore.h"
#include "net/BasicPlayer.h"
#include "net/ServerRequest.h"
#include "core/DisplayHelper.h"
#include "net/platform/PesterHelper.h"

namespace pool {

namespace {
const char* const RATED = "r";
}

bool RateHelper::canRate(const BasicPlayer* player) {
    const int status = getConfigInt(RATE_STATUS, 0);
    if (status == 1)
        return false;
    if (status == 0) {
        ServerRequest::requestServer(HAS_RATED_PATH, Json::Value(), ServerRequest::Method::GET,
                                     getRatedStatusCompletion);
        return false;
    }
    const int version = ServerRequest::getVersion();
    const int rated = getConfigInt(RATED_VERSION, 0);
    if (rated >= version)
        return false;
    // The count is lowered here and not raised: a stored 5 becomes 2, while a stored 1 stays 1.
    if (rated != 0 && getConfigInt(RATE_PESTER_COUNT, 0) > RATED_BEFORE_PESTER_COUNT)
        setConfigInt(RATE_PESTER_COUNT, RATED_BEFORE_PESTER_COUNT, true);
    // Reading a missing key stores its default: a player who rated before starts waiting today.
    const int today = PesterHelper::getToday();
    const int start = getConfigInt(RATE_VERSION_START + std::to_string(version), rated != 0 ? today : 0);
    // With a start of 100, days 101 to 103 are still refused and day 104 is the first to pass.
    return today > start + VERSION_WAIT_DAYS && !PesterHelper::hasPesteredToday() && player &&
           player->getCompletedMatches() >= MIN_COMPLETED_MATCHES &&
           !PesterHelper::hasPesteredWithinDays(RATE_PESTER_DATE, getDaysBetweenRatePester());
}

int RateHelper::getDaysBetweenRatePester() {
    return PesterHelper::gapForCount({0, 1, 2, 3, 7, 14}, getConfigInt(RATE_PESTER_COUNT, 0));
}

void RateHelper::getRatedStatusCompletion(WebResponse* response) {
    PesterHelper::storeStatusReply(response, RATE_STATUS, RATED);
}

void RateHelper::showedRating() {
    PesterHelper::showed(RATE_PESTER_DATE, RATE_PESTER_COUNT);
}

void RateHelper::rate(int version, const ServerRequest::Callback& answered) {
    // Stored before the request goes out, so canRate already refuses while the answer is pending.
    setConfigInt(RATED_VERSION, version, true);
    setConfigInt(RATE_STATUS, 1, true);
    ServerRequest::requestServer(RATE_PATH, Json::Value(), ServerRequest::Method::POST, answered);
    DisplayHelper::openAppStore("", false);
}

}  // namespace pool
