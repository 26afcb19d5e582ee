#pragma once

#include <json/value.h>

namespace pool {

class WebResponse;

// The achievement list as far as the match and configuration model need it: the local version
// watermark, the reply's "ac" part kept as it came, and the flag that asks for a fresh fetch.
// The achievement screens grow it. Any thread (the list merge sets the flag on its worker).
class Achievement {
  public:
    static constexpr const char* HAS_UPDATED = "achievement_has_updated";
    static constexpr const char* VERSION_KEY = "achievement_version";

    // The highest version held locally, 0 when none.
    static int getMaxVersion();
    // Keeps the configuration reply's "ac" part and its version, then queues HAS_UPDATED.
    static void handleResponse(WebResponse* response);
    static Json::Value getDefinitions();
    static void setShouldFetchAchievements();
    static bool shouldFetchAchievements();

    static void resetForTests();
};

}  // namespace pool
