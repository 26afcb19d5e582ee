#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/event/EventListener.h"

namespace pool {

// A table of named custom-event listeners, at most one per name, that a class can replace and
// remove by name. Base of the screen controllers, the views and several models. What it records it
// owns: removing a name (or all) unregisters the listener from the engine's dispatcher. GUI thread.
class Observer {
  public:
    using Callback = std::function<void(engine::EventCustom* event)>;

    Observer() = default;
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    virtual ~Observer();

    // Replaces a listener already recorded under the name, so a name never has two.
    void addListener(const std::string& name, const Callback& callback);
    void removeListener(const std::string& name);
    void removeAllListeners();
    bool hasListener(const std::string& name) const;

  protected:
    // Registers with the dispatcher; the base at fixed priority 1, views bind it to themselves.
    virtual void addEventListener(engine::EventListener* listener);

  private:
    std::map<std::string, engine::RefPtr<engine::EventListenerCustom>> listeners_;
};

}  // namespace pool
