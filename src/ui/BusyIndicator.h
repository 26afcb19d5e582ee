#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {
class DrawNode;
}

namespace pool {

// A small ring of dots that turns while something the player waits for is under way (a shot
// being decided, the computer playing, a request). It shows only once a wait has lasted
// SHOW_DELAY, so that quick answers do not flicker, and hides when stopped. Its content size is
// the ring's box, centred on its position. Owned by its parent like any node; GUI thread.
class BusyIndicator : public engine::Node {
  public:
    static constexpr float SHOW_DELAY = 0.3f;
    static constexpr int DOTS = 8;
    // One step of the ring every this many seconds.
    static constexpr float STEP = 0.1f;

    // Autoreleased; the ring's radius in points and its dots' colour.
    static BusyIndicator* create(float radius, const engine::Color4B& colour);

    // Starts a wait (again): hidden now, shown and turning after SHOW_DELAY unless stopped.
    void start();
    // Ends the wait: hidden at once.
    void stop();
    bool isBusy() const { return busy_; }
    // The ring, at the indicator's centre unless moved: other nodes may be added beside it as
    // children of the indicator, which show and hide with it.
    engine::Node* getRing() const;

  protected:
    BusyIndicator() = default;
    bool init(float radius, const engine::Color4B& colour);

  private:
    engine::DrawNode* ring_ = nullptr;  // a child
    bool busy_ = false;
};

}  // namespace pool
