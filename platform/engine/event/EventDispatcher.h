#pragma once

#include <memory>
#include <string>

namespace engine {

class Event;
class EventListener;
class EventTouch;
class Node;

// Synchronous event dispatch on the GUI thread. Order: fixed priorities below 0 ascending, then
// scene-graph listeners front to back in draw order, then fixed priorities above 0 ascending
// (equal priorities in registration order). A listener removed during a dispatch is not called
// later in it; one added during a dispatch is not called for the current event; a listener may
// remove itself inside its own callback. Keyboard events reach every keyboard listener. Touch
// events go to one-by-one listeners: a began is claimed by the listener whose onTouchBegan returns
// true (and goes no further when that listener swallows); moved, ended and cancelled reach only
// the listeners that claimed the touch.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The dispatcher retains the listener while registered. A listener is registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (reserved for scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    // Scene-graph listeners of a node are paused while the node is not running.
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    bool hasEventListener(const std::string& listenerId) const;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    void dispatchTouchEvent(EventTouch* event);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
};

}  // namespace engine
