#pragma once

#include <functional>

namespace pool {

// Resets that singletons register when they are made, so that the tests' process reset finds
// every one of them without a central list. They run newest first, before the resets of the
// static services below, and are forgotten once run.
void addProcessReset(std::function<void()> reset);

// The layers of the static services. Their resets run after the made-on-use ones, layer by layer
// in this order: a service uses only services of its own or a later layer, so it is reset before
// what it uses; the resets within one layer do not depend on one another.
enum class ResetLayer {
    SCREENS,   // the screen-state machine and the views' shared state
    SERVICES,  // the model, the server and social clients, the platform bridges, the event queue
    STORAGE,   // what the services write to: texts, configuration values, the database
    RELEASES,  // the deferred releases, once no store is left open for a destructor to write to
};

// A static service's reset, run at every process reset. Made as a static object in the service's
// own file, beside the state it resets:
//   const StaticReset reset(ResetLayer::SERVICES, &Cue::resetForTests);
class StaticReset {
  public:
    StaticReset(ResetLayer layer, void (*reset)());
};

// Every registered reset: the made-on-use singletons', then the static services' by layer. The
// libraries below this one (the simulation, the engine, the Java layer) reset after it.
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
