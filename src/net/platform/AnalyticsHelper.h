#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace pool {

// Forwards analytics events and user properties to the Java analytics adapter. The destination
// and property numbers are the adapter's and pass through unchanged. Static members only. GUI
// thread.
class AnalyticsHelper {
  public:
    // The parameter value callers pass when an action succeeded.
    static constexpr const char* SUCCESS = "af_success";

    // With parameters (not null) they go as the styled JSON text of the value.
    static void log(int32_t destination, const std::string& event, const Json::Value* parameters = nullptr);
    // One parameter: the object {key: value}.
    static void log(int32_t destination, const std::string& event, const std::string& key,
                    const std::string& value);
    static void setValue(int32_t destination, int32_t property, const std::string& value);
};

}  // namespace pool
