// Feeds arbitrary text to the push bridge exactly as the Java layer hands over a payload, then
// posts what it queued. Payloads of every kind, malformed JSON and members of the wrong type must
// end in a notification or in nothing, never in a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/NotificationQueue.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pool::PoolDeviceNotificationHelper* const bridge = pool::PoolDeviceNotificationHelper::create();
    (void)bridge;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Java_com_quillmoor_common_notification_NotificationAdapter_notificationReceived(nullptr, nullptr,
                                                                                    text.c_str());
    // The exported callback takes a C string, so a payload is also tried whole, NUL bytes and all.
    pool::notificationReceivedWrapper(text);
    pool::NotificationQueue::postAll();
    return 0;
}
