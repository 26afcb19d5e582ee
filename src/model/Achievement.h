#pragma once

#include <json/value.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class WebResponse;

// One goal the game server counts for the signed-in player, with tiers of rising targets that
// are claimed for coins and experience; category 0 is the daily achievement the server replaces.
// The class statics are the process-wide registry (ordered by id, holding one reference to each),
// the local table "achievement" that keeps it between runs, and the server exchanges. GUI thread,
// except setShouldFetchAchievements (any thread: the match-list merge calls it on its worker).
class Achievement : public engine::Ref {
  public:
    static constexpr const char* HAS_UPDATED = "achievement_has_updated";
    static constexpr const char* LAST_UPDATE = "lu";
    static constexpr const char* LAST_UPDATE_KEY = "achievement-last-update";
    static constexpr const char* TABLE = "achievement";
    static constexpr const char* FETCH_PATH = "achievements";
    static constexpr const char* CLAIM_PATH = "claim_achievement";
    static constexpr const char* CLAIM_ALL_PATH = "claim_all";
    static constexpr int GENERAL_ACHIEVEMENT_ID = 0;
    static constexpr int SPIN_ACHIEVEMENT_ID = 1;
    // Claiming it completes the offer wall's engagement.
    static constexpr int ENGAGEMENT_ACHIEVEMENT_ID = 62;
    static constexpr int DAILY_CATEGORY = 0;
    static constexpr std::array<int, 11> TIER_COUNTS = {1, 5, 10, 25, 50, 100, 200, 500, 1000, 2000, 5000};

    using Done = std::function<void()>;

    // From a definition record; a missing member counts as 0. The shown flag starts false.
    explicit Achievement(const Json::Value& record);
    Achievement(int id, int baseTier, int baseXp, int baseCredit, int tiers, int category, int value, int progress);

    int getId() const { return id_; }
    int getBaseTier() const { return baseTier_; }
    int getBaseXp() const { return baseXp_; }
    int getBaseCredit() const { return baseCredits_; }
    int getTiers() const { return tiers_; }
    int getCategory() const { return category_; }
    int getValue() const { return value_; }
    int getVersion() const { return version_; }
    void setVersion(int version) { version_ = version; }
    int getProgress() const { return progress_; }
    int getClaimedTier() const { return claimedTier_; }
    void setClaimedTier(int tier) { claimedTier_ = tier; }
    bool hasShown() const { return hasShown_; }
    void setHasShown(bool shown) { hasShown_ = shown; }

    // Tier rules; the current tier is the claimed one, or the last once all are claimed.
    bool canClaim() const;
    bool isCompleted() const;
    bool hasStarted() const;
    bool isNew() const;
    int getTierTarget() const;
    int getCreditsForCurrentTier() const;
    int getXpForCurrentTier() const;

    std::string getName() const;
    std::string getDescription() const;
    std::string getCategoryIconName() const;
    static void prefetchAchievementText();

    // Whether base tier and tier count stay inside TIER_COUNTS (a definition outside is refused).
    static bool fitsTierTable(int baseTier, int tiers);

    // --- registry ---
    static Achievement* getAchievement(int id);
    static std::vector<Achievement*> getAchievements();
    static std::vector<Achievement*> getNewAchievements();
    static int getNewAchievementsCount();
    static std::vector<Achievement*> getCompletedAchievements();
    static int getCompletedAchievementsCount();
    static int getAchievementsCount();

    // --- persistence and server ---
    static void loadAchievementsFromDb();
    // The row, written by the database's background writer.
    void save() const;
    static int getMaxVersion();
    static int getLastUpdate();
    static void resetAchievements();
    static void updateAchievementsFromServer();
    // An achievements or configuration reply.
    static void handleResponse(WebResponse* response);
    // The progress list of a sign-in reply.
    static void updateUserAchievements(const Json::Value* data);
    static void claim(int id, const Done& done);
    static void claimAll(const Done& done);
    static void setShouldFetchAchievements();
    // The callback of a request that the server counts toward the achievements (the tutorial's
    // completion, a rating, a like): the achievements are fetched once it is answered, since a
    // fetch sent alongside may be answered first, with the old count.
    static std::function<void(WebResponse*)> fetchWhenAnswered();
    static bool shouldFetchAchievements();
    // Fetches when the flag is set and no fetch sent since it was set is on its way: a menu
    // reached before such a fetch is answered does not send it twice.
    static void updateAchievementsIfDue();
    static int getDailyCreditsReward();
    static int getDailyExpiry();

    static void resetForTests();

  private:
    void applyDefinition(const Json::Value& record);
    static void applyProgress(const Json::Value& list);
    static void registerAchievement(Achievement* achievement);
    static void removeAchievement(int id);
    static void ensureLoaded();

    int id_ = 0;
    int baseTier_ = 0;
    int baseXp_ = 0;
    int baseCredits_ = 0;
    int tiers_ = 0;
    int category_ = 0;
    int value_ = 0;
    int version_ = 0;
    int progress_ = 0;
    int claimedTier_ = 0;
    bool hasShown_ = false;
};

}  // namespace pool
