/*
 * Turns events and user properties into static calls on the Java analytics adapter, with JSON
 * parameters sent as text.
 */
#include "net/platform/AnalyticsHelper.h"

#include "core/JsonHelper.h"
#include "java/JavaRegistry.h"

namespace pool {

namespace {
const std::string ANALYTICS_ADAPTER = std::string(java::PACKAGE) + "analytics/AnalyticsAdapter";
}

// The signature selects the Java overload: two arguments without parameters, three with them.
void AnalyticsHelper::log(int32_t destination, const std::string& event, const Json::Value* parameters) {
    if (!parameters) {
        java::callStaticVoidMethod(ANALYTICS_ADAPTER, "log", "(ILjava/lang/String;)V", {destination, event});
        return;
    }
    java::callStaticVoidMethod(ANALYTICS_ADAPTER, "log", "(ILjava/lang/String;Ljava/lang/String;)V",
                               {destination, event, writeStyledJson(*parameters)});
}

// Wraps the pair in an object, so key "result" and value "ok" go out as {"result":"ok"}. Passing a
// pointer selects the overload above and not this one again.
void AnalyticsHelper::log(int32_t destination, const std::string& event, const std::string& key,
                          const std::string& value) {
    Json::Value parameters(Json::objectValue);
    parameters[key] = value;
    log(destination, event, &parameters);
}

void AnalyticsHelper::setValue(int32_t destination, int32_t property, const std::string& value) {
    java::callStaticVoidMethod(ANALYTICS_ADAPTER, "setValue", "(IILjava/lang/String;)V",
                               {destination, property, value});
}

}  // namespace pool
