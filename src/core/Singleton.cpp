#include "core/Singleton.h"

#include <utility>
#include <vector>

namespace pool {

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> registered;
    return registered;
}

struct StaticEntry {
    ResetLayer layer;
    void (*reset)();
};

// Filled while static objects are made, in whatever order the linker put their files.
std::vector<StaticEntry>& staticResets() {
    static std::vector<StaticEntry> registered;
    return registered;
}
}  // namespace

void addProcessReset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
}

StaticReset::StaticReset(ResetLayer layer, void (*reset)()) {
    staticResets().push_back({layer, reset});
}

void runProcessResets() {
    // A reset may make or reset other singletons; take the list first so those register afresh.
    std::vector<std::function<void()>> pending;
    pending.swap(resets());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        (*it)();
    for (ResetLayer layer : {ResetLayer::SCREENS, ResetLayer::SERVICES, ResetLayer::STORAGE, ResetLayer::RELEASES})
        for (const StaticEntry& entry : staticResets())
            if (entry.layer == layer)
                entry.reset();
}

}  // namespace pool
