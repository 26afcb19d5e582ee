#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Ref;

// Named notifications posted synchronously to observers, in registration order, on the GUI thread.
// An observer is identified by (target, name): adding one that exists does nothing.
class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    // With a sender, the observer only receives posts whose object is that sender.
    void addObserver(Ref* target, Callback callback, const std::string& name, Ref* sender = nullptr);
    void removeObserver(Ref* target, const std::string& name);
    // Returns the number removed.
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);

    bool hasObserver(Ref* target, const std::string& name) const;
    size_t observerCount() const;
    void removeEverything();  // for tests

private:
    void compact();

    struct Observer {
        Ref* target;
        Callback callback;
        std::string name;
        Ref* sender;
        bool removed;
    };
    std::vector<Observer> observers_;
    int postDepth_ = 0;
};

}  // namespace engine
