#pragma once

#include <sys/time.h>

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

    static void resetForTests();

  private:
    ConfigUpdate() = default;

    timeval lastCheckTime_{};
};

}  // namespace pool
