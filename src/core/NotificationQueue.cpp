#include "core/NotificationQueue.h"

#include <deque>
#include <mutex>
#include <string>

#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/NotificationCenter.h"

namespace pool {

namespace {

struct Notification {
    std::string name;
    engine::Ref* object;
    bool releaseAfterPost;
};

struct QueuedEvent {
    std::string name;
    void* userData;
};

// One lock per queue. A drain takes one entry under the lock and posts it after releasing it,
// so observers may push again while the drain runs.
std::mutex notificationsMutex;
std::deque<Notification> notifications;
std::mutex customEventsMutex;
std::deque<QueuedEvent> customEvents;

template <class T>
bool popFront(std::mutex& mutex, std::deque<T>& queue, T& out) {
    std::lock_guard<std::mutex> lock(mutex);
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

void dispatch(const std::string& name, void* userData) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, userData);
}

}  // namespace

void NotificationQueue::pushNotification(const char* name, engine::Ref* object, bool releaseAfterPost) {
    std::lock_guard<std::mutex> lock(notificationsMutex);
    notifications.push_back(Notification{name ? name : "", object, releaseAfterPost});
}

void NotificationQueue::pushEvent(const char* name, void* userData, bool immediate) {
    std::string eventName = name ? name : "";
    if (immediate) {
        dispatch(eventName, userData);
        return;
    }
    std::lock_guard<std::mutex> lock(customEventsMutex);
    customEvents.push_back(QueuedEvent{std::move(eventName), userData});
}

void NotificationQueue::postAll() {
    // Every notification first, then the events; each loop runs until its queue is empty, so
    // entries pushed by observers during this pass are handled in it too.
    Notification notification;
    while (popFront(notificationsMutex, notifications, notification)) {
        engine::NotificationCenter::getInstance()->postNotification(notification.name, notification.object);
        if (notification.object && notification.releaseAfterPost)
            notification.object->release();
    }
    QueuedEvent event;
    while (popFront(customEventsMutex, customEvents, event)) dispatch(event.name, event.userData);
}

void NotificationQueue::resetForTests() {
    std::deque<Notification> dropped;
    {
        std::lock_guard<std::mutex> lock(notificationsMutex);
        dropped.swap(notifications);
    }
    for (Notification& n : dropped)
        if (n.object && n.releaseAfterPost)
            n.object->release();
    std::lock_guard<std::mutex> lock(customEventsMutex);
    customEvents.clear();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &NotificationQueue::resetForTests);
}  // namespace

}  // namespace pool
