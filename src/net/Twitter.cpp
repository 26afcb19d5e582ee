/*
 * Joins stored address prefixes with an account name to open its page, so setPageAddresses must
 * have run before openAppPage; post needs no stored state.
 */
#include "net/Twitter.h"

#include "core/Singleton.h"
#include "java/JavaRegistry.h"
#include "core/DisplayHelper.h"

namespace pool {

namespace {
const std::string ADAPTER_CLASS = std::string(java::PACKAGE) + "web/TwitterAdapter";
}

void Twitter::setPageAddresses(const std::string& appPrefix, const std::string& webPrefix) {
    appPagePrefix = appPrefix;
    webPagePrefix = webPrefix;
}

void Twitter::post(const std::string& text) {
    java::callStaticVoidMethod(ADAPTER_CLASS, "post", "(Ljava/lang/String;)V", {text});
}

void Twitter::openAppPage(const std::string& accountName) {
    // Nothing is put between prefix and name, so each prefix must already end with its own
    // separator.
    DisplayHelper::openUrlWithBackup(appPagePrefix + accountName, webPagePrefix + accountName);
}

void Twitter::resetForTests() {
    appPagePrefix.clear();
    webPagePrefix.clear();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &Twitter::resetForTests);
}  // namespace

}  // namespace pool
