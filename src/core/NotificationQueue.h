#pragma once

#include <string>

namespace engine {
class Ref;
}

namespace pool {

// The way any thread raises an event for the GUI thread: notifications for the engine's
// notification centre and custom events for its event dispatcher, each in its own FIFO queue,
// drained once per frame by the current view (postAll). Class-wide state; lives for the process.
class NotificationQueue {
public:
    // Any thread. With releaseAfterPost the queue owns one reference to object and drops it after
    // the notification has been posted.
    static void pushNotification(const char* name, engine::Ref* object, bool releaseAfterPost);
    // immediate: dispatched at once on the calling (GUI) thread; otherwise queued. Any thread
    // when not immediate.
    static void pushEvent(const char* name, void* userData, bool immediate);
    // GUI thread: posts every queued notification in arrival order, then dispatches every queued
    // event, including entries pushed during the drain.
    static void postAll();

    // Drops queued entries (releasing owned objects): for tests.
    static void resetForTests();
};

}  // namespace pool
