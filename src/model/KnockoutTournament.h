#pragma once

#include <json/value.h>

#include <map>
#include <set>
#include <vector>

#include "core/Observer.h"
#include "engine/base/Ref.h"

namespace pool {

class Match;
class WebResponse;

// A knockout tournament: one of the configurations the server offers, or the one the player has
// entered, with its bracket (rounds of slots holding user ids, -1 for an empty slot), the balls
// each player had left when his round's match ended, the current round, whether the player is
// still in it and the current round's match. The class keeps the offered list, the card chosen
// for entry and the current tournament; every tournament exchange with the server goes through
// it and is answered by a named notification. Reference counted; GUI thread.
class KnockoutTournament : public engine::Ref, private Observer {
  public:
    static constexpr const char* HAS_UPDATED_TOURNAMENT = "has_update_knockoutTournament_config";
    static constexpr const char* ENTERED_TOURNAMENT_FAILURE = "enter_knockoutTournament_failure";
    static constexpr const char* HAS_UPDATED_TOURNAMENT_PLAYERS = "has_updated_knockoutTournament_players";
    // Apart from the match controller's own "has_updated_match": the match list's refresh and the
    // ladder must never take each other's replies.
    static constexpr const char* HAS_UPDATED_MATCH = "has_updated_knockoutTournament_match";
    static constexpr const char* HAS_UPDATED_MATCH_STATS = "has_update_match_stats";
    // A player-details answer the tournament waited on failed (object: the WebResponse).
    static constexpr const char* PLAYERS_FAILURE = "knockoutTournament_players_failure";
    static constexpr const char* LAST_UPDATE_KEY = "knockoutTournament_last_update";

    static constexpr const char* LIST_PATH = "knockout_tournaments";
    static constexpr const char* ENTER_PATH = "knockout_tournaments/enter";
    static constexpr const char* MATCH_PATH = "knockout_tournaments/get_match";
    static constexpr const char* STATS_PATH = "knockout_tournaments/show";
    static constexpr const char* POLL_PATH = "knockout_tournaments/polling_new_players";

    // A tournament the server has not given an id (an offered configuration).
    static constexpr int NO_ID = -1;
    static constexpr int EMPTY_SLOT = -1;
    static constexpr int UNKNOWN_BALLS = -1;
    // The most rounds a tournament may have: 2^10 entrants.
    static constexpr int MAX_ROUNDS = 10;

    KnockoutTournament(int configId, int entryCost, int firstPrize, int secondPrize, int roundCount);

    // --- class-wide ---
    static const std::vector<KnockoutTournament*>& getKnockoutTournaments();
    static KnockoutTournament* getKnockoutTournament(int configId);
    static void setCurrentKnockoutTournament(int configId);
    static KnockoutTournament* getCurrentKnockoutTournament();
    // The current tournament when the server knows it (it has an id), else null: what start-up
    // and the foreground route to the ladder for.
    static KnockoutTournament* getRunningKnockoutTournament();
    // Drops the current tournament (the player left the ladder of one he is out of or that is over).
    static void clearCurrentKnockoutTournament();
    // The card chosen for entry: it becomes the current tournament only once the entry succeeds.
    static void setPendingKnockoutTournament(KnockoutTournament* card);
    static KnockoutTournament* getPendingKnockoutTournament();
    static void updateCurrentKnockoutTournament(const Json::Value& kt);
    static void updateConfiguration();
    static void handleConfigServerResponse(WebResponse* response);
    static int getLastUpdate();

    // --- the tournament ---
    int getId() const { return id_; }
    int getConfigId() const { return configId_; }
    int getEntryCost() const { return entryCost_; }
    int getFirstPrize() const { return firstPrize_; }
    int getSecondPrize() const { return secondPrize_; }
    int getRoundCount() const { return roundCount_; }
    int getCurrentRound() const { return currentRound_; }
    bool isActive() const { return isActive_; }
    Match* getMatch() const { return match_; }
    void setCurrentRound(int round) { currentRound_ = round; }
    void setId(int id) { id_ = id; }
    void setIsActive(bool active) { isActive_ = active; }
    void incrementCurrentRound() { ++currentRound_; }
    bool isComplete() const { return currentRound_ >= roundCount_; }
    bool canStartRound() const;
    int getWinningUserId() const;
    std::map<int, int> getUserIds(int round) const;
    std::map<int, int> getRemainingBallCount(int round) const;
    // Slots of round r and matches of round r.
    int getSlotCount(int round) const;
    int getMatchCount(int round) const;

    void addUser(int slot, int userId);
    void enter();
    void handleEnter(WebResponse* response);
    void updatePlayerIds(const Json::Value& reply);
    bool shouldUpdateNewUsersFromServer() const { return !newUserIds_.empty(); }
    void updateNewUsersFromServer();
    void getMatchFromServer();
    void handleMatchUpdated(WebResponse* response);
    void getMatchStatsFromServer();
    void handleMatchStatsUpdated(WebResponse* response);
    void pollingNewPlayersFromServer();
    void handleUserDetailsUpdated(const char* name);

    // True the first time it is asked for a tournament id, false after (also for a tournament
    // rebuilt from "kt" with the same id): the result dialog adds the prize to the local balance once.
    bool takePrizeForDisplay();

    static void resetForTests();

  private:
    ~KnockoutTournament() override;
    static KnockoutTournament* fromConfig(const Json::Value& object);
    // Asks for the details of the ids, then posts `name` once they are in (or PLAYERS_FAILURE).
    void fetchDetails(const std::vector<int>& ids, const char* name, bool restoreNewUsers);
    void post(const char* name, WebResponse* response);

    int id_ = NO_ID;
    int configId_;
    int entryCost_;
    int firstPrize_;
    int secondPrize_;
    int roundCount_;
    int currentRound_ = 0;
    bool isActive_ = true;
    std::vector<int> newUserIds_;
    std::map<int, std::map<int, int>> userIds_;
    std::map<int, std::map<int, int>> remainingBalls_;
    Match* match_ = nullptr;
};

}  // namespace pool
