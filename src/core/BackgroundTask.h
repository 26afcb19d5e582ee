#pragma once

#include "engine/base/Ref.h"

namespace engine {
class Node;
}

namespace pool {

class PreparedCall;

// Runs one member function of a target, on a new detached worker thread (run) or on the calling
// thread (runImmediate), then posts the named notification with the target as its object through
// the notification queue. The caller creates the task and runs it at once; running hands the
// creation reference to the reference manager, so the task (with its references to the target
// and the data) goes away on the GUI thread. The function must not touch the scene.
class BackgroundTask : public engine::Ref {
public:
    // Called with a null node and the task's data.
    using Function = void (engine::Ref::*)(engine::Node* node, void* data);

    // One reference held by the caller. The name (may be null) is a class constant of the
    // caller's and is not copied.
    static BackgroundTask* create(engine::Ref* target, Function function, const char* name);
    static BackgroundTask* create(engine::Ref* target, Function function, engine::Ref* data,
                                  const char* name);
    template <class T>
    static BackgroundTask* create(T* target, void (T::*function)(engine::Node*, void*), const char* name) {
        return create(static_cast<engine::Ref*>(target), static_cast<Function>(function), name);
    }
    template <class T>
    static BackgroundTask* create(T* target, void (T::*function)(engine::Node*, void*), engine::Ref* data,
                                  const char* name) {
        return create(static_cast<engine::Ref*>(target), static_cast<Function>(function), data, name);
    }

    ~BackgroundTask() override;

    // Returns at once; nobody waits for the worker.
    void run();
    // Returns when the function has run; the notification is posted at the next drain.
    void runImmediate();

private:
    BackgroundTask(engine::Ref* target, Function function, engine::Ref* data, const char* name);
    void execute();

    engine::Ref* target_;
    Function function_;
    engine::Ref* data_;
    const char* notificationName_;
    PreparedCall* action_;
};

}  // namespace pool
