#pragma once

#include <json/value.h>

#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace pool {

class WebResponse;

enum class ConferenceType : int { CURRENT = 0, PREVIOUS = 1 };

// Zone of a league rank: what the season's end does to the player's division.
struct DivisionChangeType {
    static constexpr int PROMOTION = 100;
    static constexpr int STAYING = 200;
    static constexpr int RELEGATION = 300;
};

// One league season of the signed-in player: the current season or the one that ended last,
// two process-wide singletons filled from the conference requests, from the "conf" object of
// other replies and from the previous season's result "pcr". The class also keeps what both
// share: the season's end, the division rewards and the reward multipliers.
// GUI thread, except updateConference, which the match-list merge calls on its worker: every
// field is guarded by one lock, so that merge and the screens' reads never overlap.
class Conference : public engine::Ref {
  public:
    static constexpr const char* HAS_UPDATED = "conference_updated";
    static constexpr const char* HAS_UPDATED_RESULT = "conference_result_updated";
    static constexpr const char* HAS_UPDATED_DIVISION_REWARDS = "has_updated_division_rewards";
    static constexpr const char* CURRENT_SEASON_KEY = "current-season-num";
    static constexpr const char* PREVIOUS_SEASON_KEY = "previous-season-num";
    static constexpr const char* VIEWED_SEASON_KEY = "viewed-season-num";
    static constexpr const char* HIGHEST_DIVISION_KEY = "highest_division_id";
    static constexpr const char* CURRENT_PATH = "conference/player_current_conference";
    static constexpr const char* PREVIOUS_PATH = "conference/player_previous_conference";
    static constexpr const char* DIVISION_REWARDS_PATH = "conference/division_rewards";
    static constexpr const char* PREVIOUS_RESULT_PATH = "conference/previous_result";
    static constexpr const char* HIGHEST_DIVISION_EVENT = "highest_division_level";
    static constexpr int NO_SEASON = -100;
    static constexpr int NO_DIVISION = -1;
    // The previous season's result is asked for at most this often while it is due.
    static constexpr int RESULT_POLL_SECONDS = 31;
    static constexpr int MULTIPLIER_KEYS[] = {1, 2, 3, 100, 200, 300, 0};

    static Conference* getCurrentConference();
    static Conference* getPreviousConference();

    static int getCurrentSeasonNum();
    static void setCurrentSeasonNum(int number);

    // --- server exchanges ---
    void updateConferenceFromServer();
    void handleConferenceServerResponse(WebResponse* response);
    static void updateDivisionRewards();
    static void updateDivisionRewardsCompletion(WebResponse* response);
    void updatePreviousConferenceResultFromServer();
    void handlePreviousConferenceResultServerResponse(WebResponse* response);

    // --- replies --- (updateConference: any thread)
    void updateConference(const Json::Value& object);
    void updatePreviousSeasonResult(const Json::Value& reply);
    static void updateDivisionRewardsResult(const Json::Value& object);

    // --- the season's zones ---
    int getDivisionChangeType(int rank, int points) const;
    int getUserDivisionChangeType() const;
    bool isPromoted() const;
    bool isRelegated() const;
    bool shouldShowResult() const;
    void setShouldShowResult(bool show);

    std::string getDivisionName() const;
    static std::string getDivisionName(int id);
    std::string getLargeDivisionIconName() const;
    static std::string getLargeDivisionIconName(int id);
    std::string getDivisionIconName() const;
    static std::string getDivisionIconName(int id);

    static std::map<int, int> getDivisionRewards();
    static std::map<int, float> getRewardMultipliers();
    static float getMaxRewardMultiplier();

    // --- countdown ---
    static int getSeasonEndTime();
    // Never below 0.
    static int getSeasonSecondsRemaining();
    bool shouldUpdateResult() const;
    // Once a second while the countdown shows 0: asks for the ended season's result, at most
    // once per RESULT_POLL_SECONDS, until a newer result has arrived.
    void updateIfSeasonExpired();
    static void updateViewedSeasonNum();
    static bool hasNewSeasonNum();

    // --- fields ---
    int getRanking() const;
    int getPoints() const;
    int getRewards() const;
    int getDivisionId() const;
    int getSeasonNum() const;
    int getFirstReward() const;
    int getSecondReward() const;
    int getThirdReward() const;
    int getNormalReward() const;
    int getPromotionSpots() const;
    int getStayingSpots() const;
    int getRelegationSpots() const;
    int getRelegationMaxRank() const;
    int getPromotionDivisionId() const;
    int getRelegationDivisionId() const;
    int getPlayerCount() const;
    Json::Value getRankings() const;
    // One row of the rankings (null outside them) and their number, without copying them all.
    Json::Value getRankingRow(int index) const;
    int getRankingRowCount() const;
    Json::Value getPreviousSeasonTopPlayers() const;
    ConferenceType getType() const { return type_; }
    bool hasNewResult() const;

    static void resetForTests();

  private:
    explicit Conference(ConferenceType type);

    int ranking_ = 0;
    int points_ = 0;
    int rewards_ = 0;
    int divisionChangeType_ = 0;
    bool showResult_ = false;
    bool newResult_ = false;
    ConferenceType type_;
    std::string path_;
    int divisionId_ = NO_DIVISION;
    int seasonNum_ = NO_SEASON;
    int firstReward_ = 0;
    int secondReward_ = 0;
    int thirdReward_ = 0;
    int normalReward_ = 0;
    int promotionSpots_ = 0;
    int stayingSpots_ = 0;
    int relegationMaxRank_ = 0;
    int promotionDivisionId_ = NO_DIVISION;
    int relegationDivisionId_ = NO_DIVISION;
    int playerCount_ = 0;
    Json::Value rankings_;
    Json::Value previousTopPlayers_;
};

}  // namespace pool
