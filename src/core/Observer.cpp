/*
 * Keeps a map of listeners by name in step with the engine's dispatcher. Adding goes through
 * removal first, then records the new listener and registers it through an overridable hook.
 * Removal and destruction both unregister what the map holds.
 */
#include "core/Observer.h"

#include <utility>

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"

namespace pool {

namespace {
constexpr int OBSERVER_PRIORITY = 1;

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}
}  // namespace

Observer::~Observer() {
    removeAllListeners();
}

void Observer::addListener(const std::string& name, const Callback& callback) {
    // Overwriting the map entry alone would drop this object's reference but leave the old
    // listener registered.
    removeListener(name);
    engine::EventListenerCustom* listener = engine::EventListenerCustom::create(name, callback);
    listeners_[name] = listener;
    addEventListener(listener);
}

void Observer::removeListener(const std::string& name) {
    auto it = listeners_.find(name);
    if (it == listeners_.end())
        return;
    // Out of the map first: the dispatcher may drop the last reference but one, and a listener
    // may remove itself from inside its own callback.
    engine::RefPtr<engine::EventListenerCustom> listener = std::move(it->second);
    listeners_.erase(it);
    dispatcher()->removeEventListener(listener.get());
}

void Observer::removeAllListeners() {
    std::map<std::string, engine::RefPtr<engine::EventListenerCustom>> old;
    // The map is already empty when the dispatcher is called, so the loop runs over a private copy
    // that changes to the table cannot disturb.
    old.swap(listeners_);
    for (auto& [name, listener] : old) dispatcher()->removeEventListener(listener.get());
}

bool Observer::hasListener(const std::string& name) const {
    return listeners_.count(name) != 0;
}

void Observer::addEventListener(engine::EventListener* listener) {
    dispatcher()->addEventListenerWithFixedPriority(listener, OBSERVER_PRIORITY);
}

}  // namespace pool
