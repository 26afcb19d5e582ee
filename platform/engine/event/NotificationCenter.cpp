#include "engine/event/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter center;
    return &center;
}

void NotificationCenter::addObserver(Ref* target, Callback callback, const std::string& name, Ref* sender) {
    if (hasObserver(target, name)) return;
    observers_.push_back(Observer{target, std::move(callback), name, sender, false});
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (Observer& o : observers_)
        if (!o.removed && o.target == target && o.name == name) o.removed = true;
    compact();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int count = 0;
    for (Observer& o : observers_)
        if (!o.removed && o.target == target) {
            o.removed = true;
            ++count;
        }
    compact();
    return count;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Index up to the count at the start: observers added by a callback wait for the next post,
    // and the vector may grow (and move) while callbacks run.
    ++postDepth_;
    size_t count = observers_.size();
    for (size_t i = 0; i < count; ++i) {
        const Observer& o = observers_[i];
        if (o.removed || o.name != name) continue;
        if (o.sender && o.sender != object) continue;
        Callback callback = o.callback;  // the observer may remove itself while it runs
        if (callback) callback(object);
    }
    --postDepth_;
    compact();
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(), [&](const Observer& o) {
        return !o.removed && o.target == target && o.name == name;
    });
}

size_t NotificationCenter::observerCount() const {
    return static_cast<size_t>(
        std::count_if(observers_.begin(), observers_.end(), [](const Observer& o) { return !o.removed; }));
}

void NotificationCenter::removeEverything() {
    for (Observer& o : observers_) o.removed = true;
    compact();
}

void NotificationCenter::compact() {
    // Entries stay in place while a post walks them by index.
    if (postDepth_ > 0) return;
    std::vector<Observer> dead;
    auto kept = std::stable_partition(observers_.begin(), observers_.end(),
                                      [](const Observer& o) { return !o.removed; });
    std::move(kept, observers_.end(), std::back_inserter(dead));
    observers_.erase(kept, observers_.end());
    // dead's callbacks die here, after the list is consistent: they may release observers that
    // unregister themselves.
}

}  // namespace engine
