#pragma once

namespace engine {
class Node;
}  // namespace engine

namespace pool {

class BasicScreen;

// The registry of the screen view on screen: which view is current, what taking over means (the
// view left behind stops its timers and observers, the frame interval returns to the default),
// and whether a node belongs to the view on screen. One per process; GUI thread.
class ScreenRegistry {
  public:
    // The current screen view, null before the first.
    static BasicScreen* getCurrent();
    static void makeCurrent(BasicScreen* view);
    // A view going away stops being current.
    static void forget(const BasicScreen* view);
    // The current view, or a node under it.
    static bool isOnScreen(const engine::Node* node);

    // The frame interval set whenever a screen view becomes current is 1 / rate.
    static void setDefaultFrameRate(int rate);
    static float getDefaultAnimationInterval();

    static void resetForTests();
};

}  // namespace pool
