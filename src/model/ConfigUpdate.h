#pragma once

#include <json/value.h>
#include <sys/time.h>

#include <string>

namespace pool {

// Downloads the game configuration and fans it out. Only its time record for now: when the last
// configuration answer was applied, which the foreground refresh measures from. GUI thread.
class ConfigUpdate {
  public:
    // Seconds that must pass between two automatic configuration checks.
    static constexpr int CONFIG_UPDATE_DURATION = 300;

    static ConfigUpdate* getInstance();

    // Zero before the first answer.
    timeval getLastCheckConfigUpdateTime() const { return lastCheckTime_; }
    // Placeholder until the configuration download lands: it stamps this when it applies an
    // answer; until then only tests do.
    void setLastCheckConfigUpdateTime(const timeval& time) { lastCheckTime_ = time; }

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
    ConfigUpdate() = default;

    timeval lastCheckTime_{};
};

}  // namespace pool
