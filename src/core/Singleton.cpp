#include "core/Singleton.h"

#include <vector>

namespace pool {

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> registered;
    return registered;
}
}  // namespace

void addProcessReset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
}

void runProcessResets() {
    // A reset may make or reset other singletons; take the list first so those register afresh.
    std::vector<std::function<void()>> pending;
    pending.swap(resets());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        (*it)();
}

}  // namespace pool
