#pragma once

#include <set>

#include "engine/base/Ref.h"

namespace pool {

// Takes references over from any thread and hands them back to the engine on the GUI thread,
// in a sweep every 1.0 s (workers may neither autorelease nor drop a last reference).
class ReferenceManager : public engine::Ref {
public:
    static ReferenceManager* getInstance();

    void autorelease(engine::Ref* object);  // any thread
    void release(engine::Ref* object);      // any thread
    void start();                           // GUI thread
    void stop();                            // GUI thread
    void releaseAll(float elapsed);         // GUI thread

    static void resetForTests();
};

}  // namespace pool
