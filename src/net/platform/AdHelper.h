#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "java/JniTypes.h"

namespace engine {
class Node;
}

namespace pool {

class SelectionStrategy;

// The kind of a full-screen ad.
enum AdType : int32_t {
    AD_TYPE_NONE = 0,
    AD_TYPE_INTERSTITIAL = 3,
    AD_TYPE_SHORT_VIDEO = 4,
    AD_TYPE_VIDEO = 5,
};

// Holds the names of the two banner notifications.
class AdHelperInternal : public engine::Ref {
  public:
    static constexpr const char* BANNER_AD_LOADED = "banner_ad_loaded";
    static constexpr const char* BANNER_AD_UNLOADED = "banner_ad_unloaded";
};

// The bridge to the ad adapters of the Java layer: the banner, full-screen ads of three kinds
// (each with a list of network names weighted by the server and a random pick over it), loading
// ads ahead of time, the offer wall and the more-apps page, and the ad part of the server's
// configuration. Static members only; the lists live for the process. GUI thread, except the
// exported callbacks, which run on Java threads and only queue notifications and resume the
// main loop.
class AdHelper {
  public:
    static constexpr const char* ADMOB_VIDEO = "AdMob-video";
    static constexpr const char* ADMOB_INTERSTITIAL = "AdMob-interstitial";
    static constexpr const char* FULL_SCREEN_AD_CLOSED = "full_screen_ad_closed";
    static constexpr const char* MORE_APPS_CLOSED = "more_apps_closed";
    static constexpr const char* MORE_APPS_FAILED = "more_apps_failed";
    static constexpr const char* PREPARE_SUCCESS_SUFFIX = "_success";
    static constexpr const char* PREPARE_FAILED_SUFFIX = "_failed";
    static constexpr const char* HAS_COMPLETED_ENGAGEMENT = "has_completed_engagement";
    // A network's weight is the setting of this prefix and its name, so a server's list can
    // never name another setting.
    static constexpr const char* WEIGHT_KEY_PREFIX = "ad_weight_";
    // The maker's seller page on store type 3.
    static constexpr const char* SELLER_ID_KEY = "more_apps_seller_id";
    static constexpr const char* NO_MORE_GAME_TEXT = "msg_no_more_game";
    // The configuration answer's members.
    static constexpr const char* WEIGHTS_MEMBER = "ad_s";
    static constexpr const char* HOUSE_ADS_MEMBER = "qm_ad";
    // Attempts of one show loop before it gives up.
    static constexpr int MAX_SHOW_FAILURES = 200;

    // Every network the game integrates; the server may weigh only these.
    static const std::vector<std::string>& getKnownNetworks();
    static std::string getWeightKey(const std::string& network);

    static void init();
    static void initAd(AdType kind, const std::string& name);
    static void initAdStrategies();
    static void initInterstitialAdStrategy();
    static void initVideoAdStrategy();
    static void initShortVideoAdStrategy();

    static std::string getInterstitialAdName();
    static std::string getShortVideoAdName();
    static std::string getVideoAdName();

    static bool hasAd(const std::string& name);
    // Pauses the main loop and asks the adapter to show the network's ad; a show that fails
    // resumes the loop at once, so a screen is never left frozen.
    static bool show(const std::string& name);
    static void prepare(const std::string& name);
    static void prepareFullScreenAd();
    static bool hasInterstitialAd();
    static bool hasShortVideoAd();
    static bool hasVideoAd();

    static void setInterstitialAdVisible(bool visible);
    static void setShortVideoAdVisible(bool visible);
    static void setVideoAdVisible(bool visible, bool closeWhenMissing);
    static void fullScreenAdClosed();

    static void setBannerAdVisible(bool visible, engine::Node* layer);
    // Any thread.
    static void bannerAdLoaded();
    static void bannerAdUnloaded();
    static bool hasLoadedBannerAd() { return bannerLoaded; }

    static bool hasOfferWall();
    static void showOfferWall(int32_t playerId);
    static void completeEngagement();

    static void showMoreApps();
    // Any thread.
    static void moreAppsClosed(bool closedNormally);
    static void moreAppsClosedClosedCompletion(engine::Ref* screen);
    static void moreAppsClosedFailedCompletion(engine::Ref* screen);

    // Any thread.
    static void prepareSuccess(const std::string& name);
    static void prepareFailed(const std::string& name);

    // A rewarded video: the player and the game's own data (an event's id) that the next video
    // shown is watched for; the network reports the completion to the game server with them.
    static void setRewardOptions(int64_t playerId, const std::string& customData);
    // The network's id of a rewarded video watched to its end, which it has reported to the game
    // server: the token that shows the server which completion an entry is paid with. Any thread.
    static void rewardEarned(const std::string& token);
    // The token of the last video watched to its end, once: empty when none came since.
    static std::string takeRewardToken();

    static void updateAds(const Json::Value& answer);

    static const std::vector<std::string>& getInterstitialAdNames() { return interstitialAdNames; }
    static const std::vector<std::string>& getShortVideoAdNames() { return shortVideoAdNames; }
    static const std::vector<std::string>& getVideoAdNames() { return videoAdNames; }
    static const std::set<std::string>& getAllAdNames() { return allAdNames; }

    static void resetForTests();

  private:
    static bool hasAdOfKind(const std::vector<std::string>& names);
    static bool showWithRetries(bool (*hasKind)(), SelectionStrategy* strategy);
    static void rebuild(SelectionStrategy*& strategy, const std::vector<std::string>& names);

    static inline std::vector<std::string> interstitialAdNames;
    static inline std::vector<std::string> shortVideoAdNames;
    static inline std::vector<std::string> videoAdNames;
    static inline std::set<std::string> allAdNames;
    static inline SelectionStrategy* interstitialSelectionStrategy = nullptr;
    static inline SelectionStrategy* shortVideoSelectionStrategy = nullptr;
    static inline SelectionStrategy* videoSelectionStrategy = nullptr;
    static inline std::atomic<bool> bannerLoaded{false};
    static inline std::mutex rewardMutex;
    static inline std::string rewardToken;
};

}  // namespace pool

extern "C" {
void Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdLoaded(JNIEnv* env, jclass clazz);
void Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdUnloaded(JNIEnv* env, jclass clazz);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_fullScreenAdClosed(JNIEnv* env, jclass clazz);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareSuccess(JNIEnv* env, jclass clazz, jstring name);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareFailed(JNIEnv* env, jclass clazz, jstring name);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_rewardEarned(JNIEnv* env, jclass clazz, jstring token);
void Java_com_quillmoor_common_ads_PlayHavenStrategy_moreAppsClosed(JNIEnv* env, jclass clazz, jboolean closed);
}
