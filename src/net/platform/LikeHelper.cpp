/*
 * Gates the like prompt on a stored status, the player's completed matches and the days since
 * earlier prompts. While the status is unknown, canLike sends a request and refuses; the stored
 * reply lets a later call get past that check.
 */
#include "net/platform/LikeHelper.h"

#include <json/value.h>

#include "core/ConfigStore.h"
#include "net/BasicPlayer.h"
#include "net/ServerRequest.h"
#include "net/platform/PesterHelper.h"

namespace pool {

namespace {
const char* const LIKED = "l";
}

bool LikeHelper::canLike(const BasicPlayer* player) {
    const int status = getConfigInt(LIKE_STATUS, 0);
    if (status == 1)
        return false;
    if (status == 0) {
        ServerRequest::requestServer(HAS_LIKED_PATH, Json::Value(), ServerRequest::Method::GET,
                                     getLikedStatusCompletion);
        return false;
    }
    return player && player->getCompletedMatches() > MIN_COMPLETED_MATCHES && !PesterHelper::hasPesteredToday() &&
           !PesterHelper::hasPesteredWithinDays(LIKE_PESTER_DATE, getDaysBetweenLikePester());
}

int LikeHelper::getDaysBetweenLikePester() {
    // With a count of 2 the gap is 5: a prompt on day 100 blocks day 104 and allows day 105.
    return PesterHelper::gapForCount({0, 1, 5, 10, 20}, getConfigInt(LIKE_PESTER_COUNT, 0));
}

void LikeHelper::getLikedStatusCompletion(WebResponse* response) {
    PesterHelper::storeStatusReply(response, LIKE_STATUS, LIKED);
}

void LikeHelper::showedLike() {
    PesterHelper::showed(LIKE_PESTER_DATE, LIKE_PESTER_COUNT);
}

void LikeHelper::liked() {
    setConfigInt(LIKE_STATUS, 1, true);
}

}  // namespace pool
