#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class Match;
class WebResponse;

// One reward band of a timed event: the ranks it spans, its prize by credit type and the best
// score reached within it. Owned by its event.
struct MiniGameCompetitionReward {
    int bestRank = 0;
    int worstRank = 0;
    std::vector<int> amounts;  // by CreditType: coins, friend coins, gems
    int i = 0;
    int32_t score = -255;

    int getAmount(int creditType) const;
    // The prize as the screens show it: the gems when there is at least one, else the coins.
    int getPrizeAmount() const;
    // "cmp_gem" or "cmp_coin", to go with getPrizeAmount.
    std::string getPrizeIconName() const;
};

// A timed event on the game server: the player's standing in it, its reward bands, the starting
// layout of its table and the statistics of the player's last finished run, with what the
// screens derive from them, and the requests of a run (enter, one per shot, claim), whose replies
// are booked into the event, the match registry and the balances before the caller's callback.
// The class also keeps the process-wide list of events; each fetch replaces it, and a holder
// that keeps an event past a fetch holds a reference of its own (engine::RefPtr). GUI thread.
class MiniGameCompetition : public engine::Ref {
  public:
    using Callback = std::function<void(WebResponse* response)>;
    using Position = std::pair<double, double>;

    static constexpr int NO_RANKING = -1;
    static constexpr int NO_SCORE = -255;
    static constexpr int NO_MATCH = -1;
    static constexpr int FREE_ENTRY = 0;
    static constexpr int WATCH_VIDEO = -1;
    // Coin fees by entry count; counts beyond the list grow by its last entry.
    static constexpr int ENTRY_CREDITS[] = {0, 100, 100, 100, 200, 500};
    static constexpr int ENTRY_CREDITS_COUNT = 6;
    // The marker of a ball that is not on the table.
    static constexpr double OFF_TABLE = -12345;

    static constexpr const char* LIST_PATH = "mini_game_competitions";
    static constexpr const char* ENTER_PATH = "mini_game_competitions/enter";
    static constexpr const char* PLAY_PATH = "mini_game_competitions/play";
    static constexpr const char* CLAIM_PATH = "mini_game_competitions/view_result";
    static constexpr const char* HAS_WATCHED_VIDEO = "has_watched_video";
    // Beside the flag: the ad network's id of the video watched, which the server checks against
    // the network's own report.
    static constexpr const char* VIDEO_TOKEN = "video_token";

    MiniGameCompetition(int id, int tableId, int initialMatchStatus, int secondsRemaining, int matchId, int ranking,
                        int32_t score, int entryCount, std::vector<std::unique_ptr<MiniGameCompetitionReward>> rewards);
    ~MiniGameCompetition() override;

    // --- the event list ---
    static const std::vector<MiniGameCompetition*>& getMiniGameCompetitions();
    static void updateConfiguration(const Callback& callback);
    static void handleConfigServerResponse(WebResponse* response, const Callback& callback);
    // The score text of the state of that id; the decimal score ("-" for none) when no state has it.
    static std::string getScoreText(int stateId, long score);
    // Empties the list (sign-out, tests).
    static void clearMiniGameCompetitions();

    // --- fields ---
    int getId() const { return id_; }
    int getTableId() const { return tableId_; }
    int getMatchId() const { return matchId_; }
    int getRanking() const { return ranking_; }
    int32_t getScore() const { return score_; }
    int getEntryCount() const { return entryCount_; }
    int getInitialMatchStatus() const { return initialMatchStatus_; }
    int getEndTime() const { return endTime_; }
    const std::vector<std::unique_ptr<MiniGameCompetitionReward>>& getRewards() const { return rewards_; }
    // The first band, or null for an event without bands.
    const MiniGameCompetitionReward* getTopReward() const;
    const std::vector<Position>* getDefaultBallPositions() const { return defaultBallPositions_.get(); }
    void setDefaultBallPositions(std::vector<Position> positions);
    int32_t getCurrentMatchScoreInput() const { return currentMatchScoreInput_; }
    int getShotTaken() const { return shotsTaken_; }
    int getBallPocketed() const { return ballsPocketed_; }
    std::string getAccuracy() const { return accuracy_; }
    int getAverageShotTime() const { return averageShotTime_; }
    bool getIsPersonalBest() const { return isPersonalBest_; }

    // --- derived ---
    Match* getMatch() const;
    // NO_SCORE while the run's match is not registered.
    int32_t getCurrentScore() const;
    int getSecondsRemaining() const;
    bool canClaim() const;
    int getEntryFee() const;
    static int getEntryFee(int entryCount);
    MiniGameCompetitionReward* getReward() const;
    std::string getName() const;
    std::string getTableName() const;
    std::string getDescription() const;
    std::string getScoreDescription() const;
    std::string getIconName() const;
    std::string getScoreText() const;
    std::string getScoreText(long score) const;

    // --- a run ---
    void enter(const Callback& callback, bool hasWatchedVideo);
    // An entry paid by the video the token names (sent only when not empty).
    void enter(const Callback& callback, bool hasWatchedVideo, const std::string& videoToken);
    // The shot is the match's last move, cleared once its fields are read.
    void play(Match* match, const Callback& callback);
    void claim(const Callback& callback);
    void handleEnterResponse(WebResponse* response, const Callback& callback);
    void handlePlayResponse(WebResponse* response, const Callback& callback);
    void handleClaimResponse(WebResponse* response, const Callback& callback);

    // Reads one element of the list reply; null when it has no usable id.
    static MiniGameCompetition* fromJson(const Json::Value& element);

  private:
    // The run match's state asked for the score input of a server's current score.
    void rebase(const Json::Value& reply);

    int id_;
    int tableId_;
    int initialMatchStatus_;
    int endTime_;
    int matchId_;
    int ranking_;
    int32_t score_;
    std::vector<std::unique_ptr<MiniGameCompetitionReward>> rewards_;
    int32_t currentMatchScoreInput_ = 0;
    std::unique_ptr<std::vector<Position>> defaultBallPositions_;
    int entryCount_;
    int shotsTaken_ = 0;
    int ballsPocketed_ = 0;
    std::string accuracy_;
    int averageShotTime_ = 0;
    bool isPersonalBest_ = false;
};

}  // namespace pool
