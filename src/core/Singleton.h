#pragma once

#include <functional>

namespace pool {

// Resets that singletons register when they are made, so that the tests' process reset finds
// every one of them without a central list. They run newest first, before the fixed resets of the
// engine and the core services, and are forgotten once run.
void addProcessReset(std::function<void()> reset);
void runProcessResets();

// The idiom of reference-counted singletons (controllers above all): made by make() on first use,
// released and the slot cleared at the process reset. The slot must outlive the process (a static).
template <class T, class Make>
T* refSingleton(T*& instance, Make&& make) {
    if (!instance) {
        instance = make();
        addProcessReset([&instance] {
            T* held = instance;
            instance = nullptr;
            if (held)
                held->release();
        });
    }
    return instance;
}

}  // namespace pool
