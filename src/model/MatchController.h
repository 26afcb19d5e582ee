#pragma once

#include <json/value.h>
#include <sys/time.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/Observer.h"
#include "engine/base/Ref.h"
#include "model/MatchSyncState.h"

namespace engine {
class Node;
}

namespace pool {

class Match;
class Move;
class WebResponse;

// The one owner of the signed-in player's matches: the registry by id (one reference each), the
// refresh of the match list and its merge on a worker thread, the match actions with the queue of
// unsent shots (table "update_match"), live matches and pushed match notifications. Screens call
// it on the GUI thread and learn of results only through the notifications below. The merge runs
// on a worker under the model lock; every operation that touches the registry or a registered
// match takes the same lock, and screens that read match fields outside "has_updated" hold it.
// Its duties live in one file each: the registry and sign-out (MatchController.cpp), the list's
// synchronisation (MatchControllerSync.cpp), the match actions with the shot queue
// (MatchControllerActions.cpp), live matches and pushes (MatchControllerLive.cpp).
class MatchController : public engine::Ref, private Observer {
  public:
    // The numbers of SyncState, as the screens compare them.
    enum MatchSyncStatus : int {
        INVALID = static_cast<int>(SyncState::INVALID),
        UPDATING = static_cast<int>(SyncState::UPDATING),
        UPDATED = static_cast<int>(SyncState::UPDATED)
    };

    // Match id 1 stands for no match.
    static constexpr int NO_MATCH_ID = 1;
    static constexpr const char* HAS_UPDATED = "has_updated";
    static constexpr const char* HAS_UPDATED_MATCH = "has_updated_match";
    static constexpr const char* HAS_UPDATED_DATA = "has_updated_data";
    static constexpr const char* NO_LIVE_MATCH = "no_live_match";
    static constexpr const char* HAS_UNUPDATED_MATCH = "has_unupdated_match";
    static constexpr const char* LAST_UPDATE_KEY = "last-update";
    static constexpr const char* AUTO_REPLAY_KEY = "auto-replay-enabled";
    static constexpr const char* UPDATE_MATCH_TABLE = "update_match";
    // A completed merge this old (seconds) makes the list stale.
    static constexpr float STALE_SECONDS = 120.0f;
    // The error text of a shot refused before it is sent.
    static constexpr const char* INVALID_SHOT_ERROR = "Invalid shot";

    static MatchController* getInstance();

    std::recursive_mutex& getModelLock() { return modelLock_; }

    // Match list synchronisation.
    int getStatus() const;
    void invalidate();
    void forceInvalidate();
    // The list as just refreshed with this status.
    void setStatusForTests(int status);
    void updateDataFromServer(engine::Ref* ignored = nullptr);
    void updateCurrentMatchFromServer();
    void loadMatchesFromDb();
    Match* getMatch(int id) const;
    // Every registered match, in id order; the registry keeps owning them.
    std::vector<Match*> getMatches() const;
    int getMatchCount() const;
    // Registers the match under its id, taking over the caller's reference (a different match
    // registered under the same id before is released).
    void setMatch(Match* match);
    void removeMatchesWithOpponent(int userId);
    std::string popError();
    void pause();
    void resume();
    void logout();
    // What the screens above add to a sign-out; the application sets it at start-up.
    static void setLogoutHook(std::function<void()> hook);
    static bool isAutoReplayEnabled();
    static void setAutoReplayEnabled(bool enabled);
    static int getLastUpdate();

    // Reply handling shared by the list, accept, reject, forfeit and shots; asked is the number
    // the answered request was sent under (see send).
    void handleServerResponse(WebResponse* response, unsigned long asked);
    // Merges an answer that carries the list as one to a request sent just now.
    void updateData(WebResponse* response);
    // Applies one full match record (the caller holds no lock; this takes the model lock).
    void updateMatch(const Json::Value& record, bool unused = false);

    // Match actions and the shot queue.
    void startMatchWithRandom();
    void startMatchWithLogin(const std::string& login);
    void startMatchWithFacebook(const std::string& facebookId);
    void startMatchWithId(int userId);
    void startMatchWithBot();
    void accept();
    void reject();
    // Sends the match's last move as a shot; it is queued in "update_match" before it is sent.
    void play(Match* match);
    void forfeitCurrentMatch();
    void autoForfeitMatch();
    void autoForfeitTurn();
    static void deleteUpdateMatch(int matchId);
    // Sends every queued shot again and runs done once each has been answered (at once when none
    // is queued). What the answers say is left to the next list refresh; a send that the server
    // client abandons (server unreachable) never answers, so done does not run then.
    void sendQueuedShots(const std::function<void()>& done);
    int getShotsCountFromLastMatch() const;

    // Live matches and match notifications.
    void playLiveMatch(Match* match);
    void startLiveMatchWithRandom();
    void updateCurrentLiveMatchFromServer();
    void handleLiveMatchResponse(WebResponse* response, unsigned long asked);
    void handleServerNotification(engine::Ref* payload);
    Match* getCurrentMatch() const;
    int getCurrentMatchId() const;
    void setCurrentMatchId(int id);
    void setReboundMatch(Match* match);
    int getReadyMatchesCount() const;
    void setReadyMatchesCount(int count);
    void updateNotificationQueue(int matchId);
    int getSizeOfNotificationMatchIds() const;
    int getLastNotificationMatchId();
    void clearNotificationQueue();
    // A push about a match is kept here until a screen that waits on that match takes it: it may
    // come while no such screen listens (the computer answers while the toss flies or a replay
    // loads). True when one came since the match was last fetched or taken; takes it. A fetch of
    // the match (or of the list) sent after a push answers for it, so sending one takes it too.
    bool takePendingPush(int matchId);

    static void resetForTests();

  private:
    static std::function<void()>& logoutHook();
    MatchController();
    ~MatchController() override;

    void observeNotifications();
    // Moves the sync state by the event; true when it changed.
    bool moveSync(SyncEvent event);
    void updateCachedMatches(engine::Node* node, void* data);
    // The answer of a queued shot's PUT "play" sent in that refresh round came.
    void shotAnswered(unsigned long round, int matchId);
    // The queued shots in table order: match id and the fields of their PUT "play".
    static std::vector<std::pair<int, Json::Value>> queuedShots();
    // Throws the database's error.
    static void deleteQueuedShots(int matchId);
    void updateDataInBackground(engine::Node* node, void* data);
    // Merges an answer to the request sent under the number asked.
    void updateData(WebResponse* response, unsigned long asked);
    // The list of an answer to the request sent under the number asked, which came when answered
    // requests had been sent.
    void updateMatches(const Json::Value& list, unsigned long asked, unsigned long answered);
    void mergeListElement(const Json::Value& element, unsigned long answered);
    // Whether the answer to the request sent under the number asked may set the piece of the
    // player's state under key: no answer to a request sent later has set it. Marks it as set by
    // that request. Under the model lock.
    bool takesPlayerState(const char* key, unsigned long asked);
    void createBalls(Match* match, const Json::Value& record);
    void updateDataCompletion(engine::Ref* done);
    // The handlers of send: the answer, and the number its request was sent under.
    using Handler = void (MatchController::*)(WebResponse* response, unsigned long asked);
    void handleUpdateMatchResponse(WebResponse* response, unsigned long asked);
    void handleStartMatchWithRandomResponse(WebResponse* response, unsigned long asked);
    void handleStartMatchWithFriendResponse(WebResponse* response, unsigned long asked);
    // Failure of a request whose answer the screens wait for as "has_updated".
    void reportFailure(WebResponse* response, bool keepError);
    void countIfReady(Match* match);
    Match* registerNewMatch(int id, const Json::Value& record);
    // "lu" when set, and the social token when the current player has a social id and asked.
    static Json::Value requestFields(bool withToken);
    static void addCommonFields(Json::Value& fields);
    // The JSON an answer carries, an empty object when it carries none.
    static Json::Value answerOf(WebResponse* response);
    // Sends a request under the next number and gives its answer to the member handler; the
    // controller is kept alive until the answer has been handled.
    void send(const std::string& path, int id, const Json::Value& fields, int method, Handler handler);
    void sendToCurrentMatch(const std::string& path, Handler handler);
    static void observeChat(Match* match);
    // Shots of "play" and "play_live_match": the last move when it holds only finite values, else
    // null; its members; the answer of a refused one.
    static const Move* finiteShot(const Match* match);
    static Json::Value shotFields(const Match* match, const Move* move, bool withCuePos);
    static WebResponse* refusedShot();

    mutable std::recursive_mutex modelLock_;
    std::map<int, Match*> matches_;
    std::set<Match*> removedMatches_;
    int currentMatchId_ = NO_MATCH_ID;
    int shotsCount_ = 0;
    int readyMatchesCount_ = 0;
    SyncState syncState_ = SyncState::INVALID;
    std::string lastError_;
    timeval lastSyncTime_{};
    std::deque<int> notificationMatchIds_;
    std::set<int> pendingPushMatchIds_;
    // Queued shots sent (by play, or again by the latest refresh) and not answered yet, per match id.
    std::map<int, int> shotsInFlight_;
    unsigned long resendRound_ = 0;
    // Sign-outs so far: a merge started before one belongs to the player who left and is dropped.
    unsigned long signOuts_ = 0;
    // Requests sent so far, each numbered by this count as it leaves (GUI thread). Answers come
    // and are merged in any order, and the server may make a list before a match that an answer
    // delivered earlier brought.
    unsigned long requestsSent_ = 0;
    // For each match a merged answer brought, or a fetch of that match alone loaded, the requests
    // sent by the time that answer came: the list of a request sent no later may have been made
    // before the match and does not drop it; one sent afterwards is the server's word on it.
    std::map<int, unsigned long> firstListedAt_;
    // For each piece of the player's state a merged answer carries ("cr", "q", "lu" and the like),
    // the number of the request whose answer set it last: answers are merged in the order they
    // come, and a list asked for before that request is older than what it set.
    std::map<std::string, unsigned long> playerStateSetAt_;
    // The requests sent by the latest invalidation (a push, the foreground, a forced one): the
    // answer to one of them may predate what the invalidation announced.
    unsigned long invalidatedAt_ = 0;
};

}  // namespace pool
