/*
 * Connects the Java push adapter with the game's own notification handling. Payloads arrive as
 * text from Java or as a server answer from fakeNotification, and both end in the virtual
 * handleNotification of the one instance. The registration id is cached in the configuration store
 * and handed to the stored completion when Java reports the registration. The remaining calls pass
 * straight through to the adapter and need no instance.
 */
#include "net/platform/DeviceNotificationHelper.h"

#include <json/reader.h>

#include <memory>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "java/JavaRegistry.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/AnalyticsHelper.h"

namespace pool {

namespace {

const std::string ADAPTER_CLASS = std::string(java::PACKAGE) + "notification/NotificationAdapter";
constexpr int32_t OPENED_EVENT_DESTINATION = 1;

}  // namespace

DeviceNotificationHelper* DeviceNotificationHelper::instance = nullptr;
DeviceNotificationHelper::RegistrationCompletion DeviceNotificationHelper::registrationCompletionFunction =
    nullptr;

// The pointer is cleared only if it still names this object, so destroying an older bridge does
// not unhook a newer one.
DeviceNotificationHelper::~DeviceNotificationHelper() {
    if (instance == this)
        instance = nullptr;
}

DeviceNotificationHelper* DeviceNotificationHelper::getInstance() {
    return instance;
}

void DeviceNotificationHelper::init() {}

// A stored id that is not empty wins and is returned without asking Java, until the setting itself
// is changed. After a failed read the id is still empty, so control falls through to the Java
// call.
std::string DeviceNotificationHelper::getRegistrationId() {
    std::string id;
    // Called from the frames of a sign-in and a lost session: a main database that cannot be read
    // is reported and the Java layer asked instead, rather than ending the process.
    try {
        id = getConfigStr(REGISTRATION_ID_KEY, "");
    } catch (const std::string& error) {
        engine::log("Could not read the stored registration id: %s", error.c_str());
    }
    if (!id.empty())
        return id;
    // Not cached yet: the Java layer's answer is stored even when empty, and asked again next time.
    id = java::callStaticStringMethod(ADAPTER_CLASS, "getRegistrationId", "()Ljava/lang/String;");
    setConfigStr(REGISTRATION_ID_KEY, id, true);
    return id;
}

// Does nothing here and drops the completion. An override that wants it called has to put it in
// registrationCompletionFunction, the field registrationComplete reads.
void DeviceNotificationHelper::registerDevice(RegistrationCompletion) {}

// Payloads end here unread unless the subclass overrides this.
void DeviceNotificationHelper::handleNotification(const Json::Value&) {}

void DeviceNotificationHelper::registrationComplete() {
    engine::log("registration complete");
    // The completion sends a request and writes the configuration store: GUI-thread work.
    engine::Director::getInstance()->getScheduler()->runOnGuiThread([] {
        // The completion is read when the GUI thread gets here, not when Java called, so one
        // cleared in the meantime is not run. The local copy makes the test and the call use the
        // same value.
        if (RegistrationCompletion completion = registrationCompletionFunction)
            completion(getRegistrationId());
    });
}

// The payload is handed over on the calling thread, with no switch to the GUI thread as in
// registrationComplete, so an override must cope with that. It must also check the type: a bare
// number such as 12 is accepted by the reader and passed on.
void DeviceNotificationHelper::notificationReceived(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value payload;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &payload, &errors))
            return;
    } catch (const Json::Exception&) {
        // Nesting deeper than the reader's stack limit: not a payload of ours either.
        return;
    }
    handleNotification(payload);
}

void DeviceNotificationHelper::appOpenedFromNotification() {
    NotificationQueue::pushEvent(APP_OPENED_FROM_NOTIFICATION, nullptr, false);
    AnalyticsHelper::log(OPENED_EVENT_DESTINATION, APP_OPENED_EVENT);
}

void DeviceNotificationHelper::dismissNotification() {
    java::callStaticVoidMethod(ADAPTER_CLASS, "dismissNotifications", "()V");
}

bool DeviceNotificationHelper::isPostNotificationEnabled(const std::string& channel) {
    return java::callStaticBooleanMethod(ADAPTER_CLASS, "isPostNotificationEnabled", "(Ljava/lang/String;)Z",
                                         {channel});
}

void DeviceNotificationHelper::setPostNotificationEnabled(const std::string& channel, bool enabled) {
    // The arguments follow the order in the signature: the channel as a String, then the switch as
    // a boolean (Z).
    java::callStaticVoidMethod(ADAPTER_CLASS, "setPostNotificationEnabled", "(Ljava/lang/String;Z)V",
                               {channel, enabled});
}

void DeviceNotificationHelper::setNotificationSoundEnabled(bool enabled) {
    java::callStaticVoidMethod(ADAPTER_CLASS, "setNotificationSoundEnabled", "(Z)V", {enabled});
}

bool DeviceNotificationHelper::isNotificationSoundEnabled() {
    return java::callStaticBooleanMethod(ADAPTER_CLASS, "isNotificationSoundEnabled", "()Z");
}

// The answer comes back to fakeNotificationReceived, which takes the place of the Java callback.
void DeviceNotificationHelper::fakeNotification(const std::string& path, const Json::Value& parameters) {
    ServerRequest::requestServer(path, parameters, ServerRequest::Method::GET, fakeNotificationReceived);
}

void DeviceNotificationHelper::fakeNotificationReceived(WebResponse* response) {
    // The type is tested before the cast below, because static_cast does not check what the data
    // pointer really refers to. Failed and non-JSON answers are dropped without a log entry.
    if (!response || !response->getError().empty() || response->getType() != WebResponseType::JSON)
        return;
    if (instance)
        instance->handleNotification(*static_cast<const Json::Value*>(response->getData()));
}

// Overwrites the cached id; an empty one makes the next getRegistrationId ask Java again.
void DeviceNotificationHelper::setRegistrationIdForTests(const std::string& id) {
    setConfigStr(REGISTRATION_ID_KEY, id, true);
}

DeviceNotificationHelper::RegistrationCompletion
DeviceNotificationHelper::getRegistrationCompletionForTests() {
    return registrationCompletionFunction;
}

void DeviceNotificationHelper::resetForTests() {
    registrationCompletionFunction = nullptr;
    if (DeviceNotificationHelper* bridge = instance) {
        // The pointer is cleared before the release, so getInstance no longer returns a bridge
        // that may be on its way out.
        instance = nullptr;
        bridge->release();
    }
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &DeviceNotificationHelper::resetForTests);
}  // namespace

// A payload that arrives before start-up has made the bridge is dropped.
void notificationReceivedWrapper(const std::string& text) {
    if (DeviceNotificationHelper* bridge = DeviceNotificationHelper::getInstance())
        bridge->notificationReceived(text);
}

}  // namespace pool

extern "C" {

void Java_com_quillmoor_common_notification_NotificationAdapter_registrationComplete(JNIEnv*, jclass) {
    pool::DeviceNotificationHelper::registrationComplete();
}

void Java_com_quillmoor_common_notification_NotificationAdapter_notificationReceived(JNIEnv*, jclass,
                                                                                     jstring payload) {
    // A null payload becomes empty text, which does not parse as JSON and is therefore dropped.
    pool::notificationReceivedWrapper(payload ? payload : "");
}

void Java_com_quillmoor_common_notification_NotificationAdapter_appOpenedFromNotification(JNIEnv*, jclass) {
    pool::DeviceNotificationHelper::appOpenedFromNotification();
}
}
