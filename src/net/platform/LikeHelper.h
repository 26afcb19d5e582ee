#pragma once

namespace pool {

class BasicPlayer;
class WebResponse;

// Decides when the game may ask the player to like its page on the social network: a player with
// more than 5 completed matches who is not known to have liked it, at growing gaps between
// prompts and at most one prompt of any kind a day. The status comes from the game server the
// first time it is unknown. Static members only; GUI thread.
class LikeHelper {
  public:
    // Configuration keys.
    static constexpr const char* LIKE_STATUS = "like-status";  // 0 unknown, 1 liked, -1 not liked
    static constexpr const char* LIKE_PESTER_COUNT = "like-pester-count";
    static constexpr const char* LIKE_PESTER_DATE = "like-pester-date";
    static constexpr const char* HAS_LIKED_PATH = "users/has_liked_facebook";
    static constexpr int MIN_COMPLETED_MATCHES = 5;  // more than this

    // While the status is unknown, asks the server and answers false.
    static bool canLike(const BasicPlayer* player);
    // The gap in days after the prompts shown so far.
    static int getDaysBetweenLikePester();
    // The server's answer ("l"); a failed answer leaves the status unknown.
    static void getLikedStatusCompletion(WebResponse* response);
    // Called right before the prompt is shown.
    static void showedLike();
    // The player went to the page: the prompt is never shown again.
    static void liked();
};

}  // namespace pool
