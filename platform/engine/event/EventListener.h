#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/event/Event.h"

namespace engine {

class Node;

// Base of the listeners registered with the EventDispatcher. A listener is either at a fixed
// priority or tied to a node (scene-graph priority: it fires only while the node is running).
class EventListener : public Ref {
public:
    enum class Type { CUSTOM, KEYBOARD, TOUCH_ONE_BY_ONE };

    Type getType() const { return type_; }
    // Events are matched to listeners by this id: the event name for custom listeners.
    const std::string& getListenerId() const { return listenerId_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Dispatcher bookkeeping.
    bool isRegistered() const { return registered_; }
    int getFixedPriority() const { return fixedPriority_; }
    Node* getSceneGraphNode() const { return node_; }
    bool isPaused() const { return paused_; }

protected:
    EventListener(Type type, std::string id) : type_(type), listenerId_(std::move(id)) {}

private:
    friend class EventDispatcher;
    Type type_;
    std::string listenerId_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    int fixedPriority_ = 0;
    Node* node_ = nullptr;
    // Tells a registration apart from a later one of the same listener during a dispatch.
    unsigned long long registrationSerial_ = 0;
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);
    void invoke(EventCustom* event) const {
        if (callback_) callback_(event);
    }

private:
    EventListenerCustom(const std::string& name, std::function<void(EventCustom*)> cb)
        : EventListener(Type::CUSTOM, name), callback_(std::move(cb)) {}
    std::function<void(EventCustom*)> callback_;
};

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__keyboard";
    static EventListenerKeyboard* create();
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}
};

}  // namespace engine
