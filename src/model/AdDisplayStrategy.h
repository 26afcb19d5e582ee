#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Observer.h"
#include "engine/base/Ref.h"
#include "net/platform/AdHelper.h"

namespace pool {

class Match;

// Decides which full-screen ad follows a match, gets it ready ahead of time and shows it with a
// chain of fall-backs; keeps the rhythm of ads (shots, ads and the time of the last ad) and the
// daily free matches against the computer in the configuration store. Two singletons: the
// strategy for matches against people and the one against the computer. GUI thread.
class AdDisplayStrategy : public engine::Ref, private Observer {
  public:
    static constexpr const char* AD_PREPARE_COMPLETED = "ad_prepare_completed";
    static constexpr const char* DEFAULT_AD_NAME = AdHelper::ADMOB_INTERSTITIAL;
    // The table view's event for a struck shot.
    static constexpr const char* HAS_HIT = "has_hit";
    static constexpr const char* FIVE_ADS_EVENT = "five_ads";

    static constexpr const char* ACTIONS_SINCE_LAST_AD = "actions_since_last_ad";
    static constexpr const char* ADS_SINCE_LAST_SHORT_VIDEO = "ads_since_last_short_video";
    static constexpr const char* ADS_SINCE_LAST_VIDEO = "ads_since_last_video";
    static constexpr const char* ADS_SINCE_LAST_LONG_VIDEO = "ads_since_last_long_video";
    static constexpr const char* ADS_COUNT = "ads_count";
    static constexpr const char* LAST_AD_TIME = "last_ad_time";
    static constexpr const char* REMAINING_FREE_GAME_COUNT = "remaining_free_game_count";
    static constexpr const char* LAST_GET_FREE_GAME_TIME = "last_get_free_game_time";
    static constexpr int FREE_GAMES_PER_DAY = 2;

    static constexpr int32_t STRATEGY_PEOPLE = 0;
    static constexpr int32_t STRATEGY_COMPUTER = 2;

    // Who the current match is against, as the strategies need to know it.
    enum class Opponent { NONE, PERSON, COMPUTER };

    // What the strategies read of the match and player model. The defaults read the match
    // record and the player registry; the match controller has no current match and no shot
    // count yet, so until it has, they answer "no current match" and 0. Tests set their own.
    struct Model {
        std::function<Match*()> currentMatch;
        // NONE when the opponent has no player record.
        std::function<Opponent(Match*)> opponent;
        // Match::NO_WINNER while the match has no winner.
        std::function<int(Match*)> winningUserId;
        // The match controller's count of shots since the last match update.
        std::function<int()> shotsCountFromLastMatch;
        // The signed-in player's balls potted.
        std::function<int()> ballsPotted;
    };
    static Model defaultModel();
    static void setModel(Model model);
    // Seconds since the epoch; tests set their own.
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);

    static AdDisplayStrategy* getStrategy(engine::Ref* player, Match* match);
    static void prepareAd();

    virtual AdType getAdTypeToShow(Match* match) { return getAdTypeToShowInternal(match); }
    virtual AdType getAdTypeToShowInternal(Match* match) = 0;
    virtual int32_t getStrategyType() const = 0;

    void prepare(AdType kind);
    void adPrepareSuccess(engine::Ref* object);
    void adPrepareFailed(engine::Ref* object);

    static AdType getCurrentAdType() { return currentAdType; }
    static int32_t getCurrentStrategyType() { return currentStrategyType; }
    static void showAd();
    static void showVideoAd();
    static void showShortVideoAd();
    static void showInterstitialAd();
    static void showDefaultAd();
    static void trackAdsDisplayCount();

    static int getActionsSinceLastAd();
    static int getAdsSinceLastShortVideo();
    static int getAdsSinceLastVideo();
    static int getRemainingFreeGameCount();
    static void decreaseRemainingFreeGameCount();

    void handleShot();

    const std::string& getPendingName() const { return pendingName_; }
    static const std::string& getCurrentInterstitialName() { return currentInterstitialName; }
    static const std::string& getCurrentShortVideoName() { return currentShortVideoName; }
    static const std::string& getCurrentVideoName() { return currentVideoName; }

    static void resetForTests();

  protected:
    AdDisplayStrategy();
    ~AdDisplayStrategy() override;

    static const Model& model();
    static int64_t now();

  private:
    // The strategy for the match controller's current match; sets currentStrategyType.
    static AdDisplayStrategy* chooseForCurrentMatch();
    // The pending network becomes the ready one of the current kind.
    void keepPendingAsReady();
    // After a shown ad: the counters of what it was.
    static void countShown(bool video, bool shortVideo);
    // One link of the show chain: true when the ad is on screen, counted.
    static bool showLink(const std::string& name, bool video, bool shortVideo);

    std::string pendingName_;

    static inline int32_t currentStrategyType = STRATEGY_PEOPLE;
    static inline AdType currentAdType = AD_TYPE_NONE;
    static inline std::string currentInterstitialName;
    static inline std::string currentShortVideoName;
    static inline std::string currentVideoName;
};

// Matches against people: an ad after enough play, at most one every 90 s, mostly interstitials
// with a video every fourth ad.
class NewPlayerAdDisplayStrategy : public AdDisplayStrategy {
  public:
    static constexpr int MIN_BALLS_POTTED = 20;
    static constexpr int MIN_SECONDS_BETWEEN_ADS = 90;

    static NewPlayerAdDisplayStrategy* getInstance();
    AdType getAdTypeToShowInternal(Match* match) override;
    int32_t getStrategyType() const override { return STRATEGY_PEOPLE; }

    static void resetForTests();

  private:
    NewPlayerAdDisplayStrategy() = default;
    static inline NewPlayerAdDisplayStrategy* INSTANCE = nullptr;
};

// Matches against the computer: short videos, and a video after every three of them.
class ComputerAdDisplayStrategy : public AdDisplayStrategy {
  public:
    static ComputerAdDisplayStrategy* getInstance();
    AdType getAdTypeToShow(Match* match) override;
    AdType getAdTypeToShowInternal(Match* match) override;
    int32_t getStrategyType() const override { return STRATEGY_COMPUTER; }
    static int getAdsSinceLastLongVideo();

    static void resetForTests();

  private:
    ComputerAdDisplayStrategy() = default;
    static inline ComputerAdDisplayStrategy* INSTANCE = nullptr;
};

}  // namespace pool
