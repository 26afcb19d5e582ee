#pragma once

#include <mutex>
#include <set>

#include "engine/base/Ref.h"

namespace pool {

// Takes references over from any thread and hands them back to the engine on the GUI thread,
// in a sweep every 1.0 s (workers may neither autorelease nor drop a last reference).
// One instance for the process; the sweep runs between start() and stop().
class ReferenceManager : public engine::Ref {
public:
    static ReferenceManager* getInstance();

    void autorelease(engine::Ref* object);  // any thread
    void release(engine::Ref* object);      // any thread
    void start();                           // GUI thread
    void stop();                            // GUI thread
    void releaseAll(float elapsed);         // GUI thread

    static void resetForTests();

private:
    ReferenceManager() = default;

    // Each object at most once per sweep. Locks: autoreleaseMutex before releaseMutex, and only
    // the sweep takes both.
    std::set<engine::Ref*> objectsToAutorelease_;
    std::set<engine::Ref*> objectsToRelease_;
    std::mutex autoreleaseMutex_;
    std::mutex releaseMutex_;
};

}  // namespace pool
