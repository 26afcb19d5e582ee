#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventListener.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/EventTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Appends the nodes of a subtree in the order a visit draws them: children below z 0, the node,
// then the other children.
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children[i], out);
}

bool listensTo(const EventListener& listener, const Event& event) {
    switch (event.getType()) {
        case Event::Type::CUSTOM:
            return listener.getType() == EventListener::Type::CUSTOM &&
                   listener.getListenerId() == static_cast<const EventCustom&>(event).getEventName();
        case Event::Type::KEYBOARD:
            return listener.getType() == EventListener::Type::KEYBOARD;
        case Event::Type::TOUCH:
            return listener.getType() == EventListener::Type::TOUCH_ONE_BY_ONE;
    }
    return false;
}

}  // namespace

// A retained listener picked for one dispatch, with the registration it was picked under.
struct DispatchEntry {
    RefPtr<EventListener> listener;
    unsigned long long serial;
};

struct EventDispatcher::Impl {
    std::vector<EventListener*> listeners;  // registration order; each retained once
    unsigned long long nextSerial = 1;

    // The listeners that may receive an event, in dispatch order: fixed priorities below 0, the
    // scene graph front to back, fixed priorities above 0. Touch dispatch walks the same list.
    std::vector<DispatchEntry> listenersFor(const Event& event) const {
        std::vector<EventListener*> negative, positive, graph;
        for (EventListener* l : listeners) {
            if (!listensTo(*l, event)) continue;
            if (l->getSceneGraphNode())
                graph.push_back(l);
            else if (l->getFixedPriority() < 0)
                negative.push_back(l);
            else
                positive.push_back(l);
        }
        auto byPriority = [](const EventListener* a, const EventListener* b) {
            return a->getFixedPriority() < b->getFixedPriority();
        };
        std::stable_sort(negative.begin(), negative.end(), byPriority);
        std::stable_sort(positive.begin(), positive.end(), byPriority);
        if (!graph.empty()) sortFrontToBack(graph);

        std::vector<DispatchEntry> out;
        out.reserve(negative.size() + graph.size() + positive.size());
        for (auto* group : {&negative, &graph, &positive})
            for (EventListener* l : *group) out.push_back({RefPtr<EventListener>(l), l->registrationSerial_});
        return out;
    }

    // Orders scene-graph listeners front to back: the reverse of the draw order of the running
    // scene (global z first, then visit order). Listeners of nodes outside it are dropped; they
    // could not fire anyway. One node's listeners keep their registration order.
    static void sortFrontToBack(std::vector<EventListener*>& graph) {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene) {
            graph.clear();
            return;
        }
        std::vector<Node*> drawOrder;
        collectDrawOrder(scene, drawOrder);
        std::stable_sort(drawOrder.begin(), drawOrder.end(), [](const Node* a, const Node* b) {
            return a->getGlobalZOrder() < b->getGlobalZOrder();
        });
        std::unordered_map<const Node*, size_t> frontRank;
        for (size_t i = 0; i < drawOrder.size(); ++i) frontRank[drawOrder[i]] = drawOrder.size() - 1 - i;
        std::erase_if(graph, [&](const EventListener* l) { return !frontRank.count(l->getSceneGraphNode()); });
        std::stable_sort(graph.begin(), graph.end(), [&](const EventListener* a, const EventListener* b) {
            return frontRank.at(a->getSceneGraphNode()) < frontRank.at(b->getSceneGraphNode());
        });
    }

    // Unregisters the listeners matching pred. They are released only after the list is
    // consistent, since a dying listener's callback may release a node that unregisters too.
    template <class Pred>
    void removeIf(Pred pred) {
        std::vector<EventListener*> removed;
        std::erase_if(listeners, [&](EventListener* l) {
            if (!pred(l)) return false;
            l->registered_ = false;
            l->node_ = nullptr;
            // A listener that is gone holds no touches: a later registration starts afresh.
            if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
                static_cast<EventListenerTouchOneByOne*>(l)->releaseAllClaims();
            removed.push_back(l);
            return true;
        });
        for (EventListener* l : removed) l->release();
    }

    // Skips listeners removed (or removed and registered again) since the list was made, disabled
    // ones, and scene-graph listeners whose node is paused or outside the running scene.
    static bool mayReceive(const DispatchEntry& entry) {
        const EventListener* l = entry.listener.get();
        if (!l->isRegistered() || l->registrationSerial_ != entry.serial) return false;
        if (!l->isEnabled()) return false;
        const Node* node = l->getSceneGraphNode();
        return !(node && (l->isPaused() || !node->isRunning()));
    }

    void add(EventListener* l) {
        l->registered_ = true;
        l->registrationSerial_ = nextSerial++;
        l->retain();
        listeners.push_back(l);
    }
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: scene-graph listener without listener or node");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener \"%s\" is already registered", listener->getListenerId().c_str());
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->paused_ = !node->isRunning();
    impl_->add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || priority == 0) {
        log("EventDispatcher: fixed-priority listener needs a listener and a priority other than 0");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener \"%s\" is already registered", listener->getListenerId().c_str());
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    impl_->add(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered()) return;
    impl_->removeIf([listener](const EventListener* l) { return l == listener; });
}

namespace {
void collectSubtree(Node* node, bool recursive, std::vector<Node*>& out) {
    out.push_back(node);
    if (!recursive) return;
    for (Node* child : node->getChildren()) collectSubtree(child, true, out);
}
}  // namespace

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    std::vector<Node*> nodes;
    collectSubtree(node, recursive, nodes);
    impl_->removeIf([&](const EventListener* l) {
        return l->getSceneGraphNode() &&
               std::find(nodes.begin(), nodes.end(), l->getSceneGraphNode()) != nodes.end();
    });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    impl_->removeIf([&](const EventListener* l) {
        return l->getType() == EventListener::Type::CUSTOM && l->getListenerId() == eventName;
    });
}

void EventDispatcher::removeAllEventListeners() {
    impl_->removeIf([](const EventListener*) { return true; });
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    std::vector<Node*> nodes;
    collectSubtree(node, recursive, nodes);
    for (EventListener* l : impl_->listeners)
        if (std::find(nodes.begin(), nodes.end(), l->getSceneGraphNode()) != nodes.end()) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    std::vector<Node*> nodes;
    collectSubtree(node, recursive, nodes);
    for (EventListener* l : impl_->listeners)
        if (std::find(nodes.begin(), nodes.end(), l->getSceneGraphNode()) != nodes.end()) l->paused_ = false;
}

// Touches one at a time, along the same listener order as every other event. A began goes on
// until a listener claims and swallows it; the other phases reach only the listeners that claimed
// that touch, and a swallowing claimer keeps them from the listeners after it.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const EventTouch::EventCode code = event->getEventCode();
    std::vector<DispatchEntry> entries = impl_->listenersFor(*event);
    for (Touch* touch : event->getTouches()) {
        if (!touch) continue;
        RefPtr<Touch> keepTouch(touch);
        if (code == EventTouch::EventCode::BEGAN)
            for (EventListener* l : impl_->listeners)
                if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
                    static_cast<EventListenerTouchOneByOne*>(l)->releaseClaim(touch);
        for (DispatchEntry& entry : entries) {
            if (!Impl::mayReceive(entry)) continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(entry.listener.get());
            bool consumed = false;
            event->setCurrentTarget(l->getSceneGraphNode());
            if (code == EventTouch::EventCode::BEGAN) {
                // Copies of the handlers: a listener may drop itself (and so them) inside one.
                if (auto began = l->onTouchBegan) {
                    bool claimed = began(touch, event);
                    if (claimed && l->isRegistered()) l->claim(touch);
                    consumed = claimed && l->isSwallowTouches();
                }
            } else if (l->hasClaimed(touch)) {
                std::function<void(Touch*, Event*)> handler;
                if (code == EventTouch::EventCode::MOVED) {
                    handler = l->onTouchMoved;
                } else {
                    handler = code == EventTouch::EventCode::ENDED ? l->onTouchEnded : l->onTouchCancelled;
                    l->releaseClaim(touch);
                }
                if (handler) handler(touch, event);
                consumed = l->isSwallowTouches();
            }
            event->setCurrentTarget(nullptr);
            if (consumed || event->isStopped()) break;
        }
        // An ended touch is over for everyone, also for claimers that could not be told.
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED)
            for (EventListener* l : impl_->listeners)
                if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
                    static_cast<EventListenerTouchOneByOne*>(l)->releaseClaim(touch);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !enabled_) return;
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    std::vector<DispatchEntry> entries = impl_->listenersFor(*event);
    for (DispatchEntry& entry : entries) {
        if (!Impl::mayReceive(entry)) continue;
        EventListener* l = entry.listener.get();
        Node* node = l->getSceneGraphNode();

        event->setCurrentTarget(node);
        switch (event->getType()) {
            case Event::Type::CUSTOM:
                static_cast<EventListenerCustom*>(l)->invoke(static_cast<EventCustom*>(event));
                break;
            case Event::Type::KEYBOARD: {
                auto* keyboard = static_cast<EventListenerKeyboard*>(l);
                auto* key = static_cast<EventKeyboard*>(event);
                // Copy the handler: the listener may drop itself (and so the handler) inside it.
                auto handler = key->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
                if (handler) handler(key->getKeyCode(), event);
                break;
            }
            case Event::Type::TOUCH:
                break;  // dispatched above
        }
        event->setCurrentTarget(nullptr);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

bool EventDispatcher::hasEventListener(const std::string& listenerId) const {
    for (const EventListener* l : impl_->listeners)
        if (l->getListenerId() == listenerId) return true;
    return false;
}

}  // namespace engine
