#pragma once

#include "net/ServerRequest.h"

namespace pool {

class BasicPlayer;
class WebResponse;

// Decides when the game may ask the player to rate it in the store: at least 3 completed
// matches, not known to have rated this API version, at growing gaps and at most one prompt of
// any kind a day; a player who rated an earlier version waits 3 days from the first day this
// version was considered. Static members only; GUI thread.
class RateHelper {
  public:
    // Configuration keys.
    static constexpr const char* RATE_STATUS = "rate-status";  // 0 unknown, 1 rated, -1 not rated
    static constexpr const char* RATED_VERSION = "rate";        // the API version rated; 0 none
    static constexpr const char* RATE_PESTER_COUNT = "rate-pester-count";
    static constexpr const char* RATE_PESTER_DATE = "rate-pester-date";
    static constexpr const char* RATE_VERSION_START = "rate-version-start-";  // + API version
    static constexpr const char* HAS_RATED_PATH = "users/has_rated";
    static constexpr const char* RATE_PATH = "users/rate";
    static constexpr int MIN_COMPLETED_MATCHES = 3;
    static constexpr int VERSION_WAIT_DAYS = 3;
    // A player who rated an earlier version starts the new one at most this far into the gaps.
    static constexpr int RATED_BEFORE_PESTER_COUNT = 2;

    static bool canRate(const BasicPlayer* player);
    static int getDaysBetweenRatePester();
    // The server's answer ("r"); a failed answer leaves the status unknown.
    static void getRatedStatusCompletion(WebResponse* response);
    static void showedRating();
    // The player agreed: remembers the version, tells the server and opens the store page.
    // answered (may be empty) hears the server's answer.
    static void rate(int version, const ServerRequest::Callback& answered = {});
};

}  // namespace pool
