#pragma once

#include <json/value.h>

#include <string>

#include "engine/base/Ref.h"
#include "java/JniTypes.h"

namespace pool {

class WebResponse;

// The bridge to the device's push service in the Java layer: the registration id, the device's
// registration, incoming payloads, shown notifications and the notification switches. One instance
// for the process, made by the game's subclass at start-up; the static operations work without
// it. GUI thread, except the three calls the Java layer makes on its own thread (below).
class DeviceNotificationHelper : public engine::Ref {
  public:
    // Queued when the player opened the application from a shown notification.
    static constexpr const char* APP_OPENED_FROM_NOTIFICATION = "app_opened_from_notification";
    static constexpr const char* APP_OPENED_EVENT = "af_opened_from_push_notification";
    // Configuration key of the cached registration id.
    static constexpr const char* REGISTRATION_ID_KEY = "device_registration_id";

    // Receives the registration id once the device's registration is complete.
    using RegistrationCompletion = void (*)(std::string registrationId);

    // Null until start-up creates the game's bridge.
    static DeviceNotificationHelper* getInstance();

    // Nothing to prepare; start-up calls it once.
    static void init();
    // The push registration id: the cached one, or else the Java layer's answer (cached, also
    // when empty). Empty means this device gets no push payloads.
    static std::string getRegistrationId();

    // Asks the Java layer to register the device; the completion gets the id when it reports back.
    virtual void registerDevice(RegistrationCompletion completion);
    // Turns one parsed payload into its notification.
    virtual void handleNotification(const Json::Value& payload);

    // Reached from the Java layer on its thread: runs the stored completion on the GUI thread.
    static void registrationComplete();
    // Any thread: parses the payload text and hands it to handleNotification; text that is not
    // JSON is dropped.
    void notificationReceived(const std::string& text);
    // Any thread: queues "app_opened_from_notification" and tells analytics.
    static void appOpenedFromNotification();

    // Removes the notifications the system shows for the game.
    static void dismissNotification();
    // The switches of the channels "m", "l" and "c", and of the notifications' sound.
    static bool isPostNotificationEnabled(const std::string& channel);
    static void setPostNotificationEnabled(const std::string& channel, bool enabled);
    static void setNotificationSoundEnabled(bool enabled);
    static bool isNotificationSoundEnabled();

    // Polls the game server in place of push payloads (GET path with the parameters); an answer
    // without error goes to handleNotification.
    static void fakeNotification(const std::string& path, const Json::Value& parameters);
    static void fakeNotificationReceived(WebResponse* response);

    // For tests: the cached registration id, and a process without a bridge or completion.
    static void setRegistrationIdForTests(const std::string& id);
    static RegistrationCompletion getRegistrationCompletionForTests();
    static void resetForTests();

  protected:
    // The subclass's constructor makes the new object the process-wide instance.
    DeviceNotificationHelper() = default;
    ~DeviceNotificationHelper() override;

    static DeviceNotificationHelper* instance;
    static RegistrationCompletion registrationCompletionFunction;
};

// notificationReceived on the instance, when there is one. Any thread.
void notificationReceivedWrapper(const std::string& text);

}  // namespace pool

extern "C" {
// Exported to the Java notification adapter; called on its thread.
void Java_com_quillmoor_common_notification_NotificationAdapter_registrationComplete(JNIEnv* env,
                                                                                     jclass clazz);
void Java_com_quillmoor_common_notification_NotificationAdapter_notificationReceived(JNIEnv* env,
                                                                                     jclass clazz,
                                                                                     jstring payload);
void Java_com_quillmoor_common_notification_NotificationAdapter_appOpenedFromNotification(JNIEnv* env,
                                                                                          jclass clazz);
}
