#pragma once

#include <json/value.h>
#include <sys/time.h>

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace pool {

class WebResponse;

// Keeps the client's copy of the game configuration current: asks the server for what changed
// ("config_updates_all"), hands each part of the reply to its owner in a fixed order, submits
// again the store packs that were bought but never credited, and registers the ad networks once
// per process. Tells its callers through "config_has_updated" (with the live match id, or 1) and
// "config_has_updated_iap". GUI thread.
class ConfigUpdate : public engine::Ref {
  public:
    // Seconds that must pass between two automatic configuration checks.
    static constexpr int CONFIG_UPDATE_DURATION = 300;
    static constexpr const char* HAS_UPDATED = "config_has_updated";
    static constexpr const char* HAS_UPDATED_IAP = "config_has_updated_iap";
    static constexpr const char* INCREMENT_STEPS = "increment_steps";
    static constexpr const char* CONFIG_PATH = "config_updates_all";
    // The watermark sent before any reply was stored.
    static constexpr int FIRST_LAST_UPDATE = 1457669721;

    static ConfigUpdate* getInstance();

    // The last applied reply or owned-items delivery; the moment of creation before either.
    timeval getLastCheckConfigUpdateTime() const { return lastCheckTime_; }
    void setLastCheckConfigUpdateTime(const timeval& time) { lastCheckTime_ = time; }

    // Skipped (with "config_has_updated" 1 at once) within CONFIG_UPDATE_DURATION of the last
    // check; otherwise the configuration request and the owned-items fetch.
    void checkUpdate();
    // Runs with the answer's live match id (1: none) once this request's answer was applied or
    // failed, right before "config_has_updated"; callers that count steps tell it from the same
    // event raised for store packages by this. Dropped when the answer goes to the central
    // handling of an unreachable server.
    using ConfigDone = std::function<void(int liveMatchId)>;
    void checkConfigUpdates(ConfigDone done = nullptr);
    void checkIAPUpdates();
    void handleConfigUpdates(WebResponse* response, const ConfigDone& done = nullptr);
    void handleOwnedItemsUpdates(engine::Ref* object);
    void handleOwnedItemsUpdatesFinished(engine::Ref* object);
    void handleCreditPurchaseUpdateComplete(engine::Ref* object);
    void initialiseAds();
    void initialiseInterstitialAds();
    void initialiseVideoAds();
    void initialiseShortVideoAds();

    // Game configuration ("gc" of a configuration reply, table "game_config"). These use no
    // state of the instance.
    static constexpr const char* GAME_CONFIG_TABLE = "game_config";
    // Rebuilds EIGHT_BALL_CONFIG from the table, stores every entry of the reply's "gc" part and
    // lays the reply over it, then recalibrates.
    static void updateGameConfigs(const Json::Value& reply);
    // Rebuilds EIGHT_BALL_CONFIG from all rows of the table; no recalibration.
    static void loadGameConfigsFromDb();
    // Writes one row (insert or replace), retried at once up to ten attempts under the
    // database lock. The value goes in with six significant digits.
    static void saveGameConfig(const std::string& gameType, const std::string& name, float value);

    static void resetForTests();

  private:
    ConfigUpdate();

    timeval lastCheckTime_{};
    bool adsInitialised_ = false;
};

}  // namespace pool
