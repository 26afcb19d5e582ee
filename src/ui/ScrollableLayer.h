#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/EventTouch.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Menu;
class MenuItem;
class Touch;
}  // namespace engine

namespace pool {

// The one scroll view of the game. It clips its content to its own box, scrolls along one axis
// with the finger, flies on after release with a deceleration, resists and springs back past
// either end, and decides for each touch whether it is a scroll or a press: the buttons inside
// never get touches from the engine, the layer hands a touch to a button's menu only when it is
// clearly a press (held still for 0.2 s, or a tap). Screens put their content into the inner
// layer (getInternalLayer) and listen for "has_scrolled" and "has_released". Owned by its parent
// like any node; GUI thread. A horizontal row shows that it scrolls: a chevron at each edge
// beyond which some of its content lies.
class ScrollableLayer : public engine::Layer {
  public:
    static constexpr const char* HAS_SCROLLED = "has_scrolled";
    static constexpr const char* HAS_RELEASED = "has_released";
    // Where the view base looks for a layer's menu.
    static constexpr int MENU_TAG = 271828;
    static constexpr int MENU_Z_ORDER = 400;

    // The wall clock the gestures are timed with, in microseconds; tests set their own.
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);
    static void resetForTests();

    // Autoreleased.
    static ScrollableLayer* create(bool vertical);
    static ScrollableLayer* createHorizontal() { return create(false); }
    static ScrollableLayer* createVertical() { return create(true); }
    ~ScrollableLayer() override;
    bool init(bool vertical);

    engine::Layer* getInternalLayer() const { return content_; }
    bool isVertical() const { return vertical_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Off, the content stays still while presses on buttons still work.
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setPadding(int points) { padding_ = points; }
    int getPadding() const { return padding_; }
    // The lowest y the content may reach by dragging or flinging (vertical layers).
    void setScrollThreshold(float y) { scrollThreshold_ = y; }
    float getScrollThreshold() const { return scrollThreshold_; }
    float getVelocity() const { return velocity_; }
    // The edge hints of a horizontal row (on by default): shown while content lies beyond.
    void setScrollHintsEnabled(bool enabled) { hintsEnabled_ = enabled; }
    engine::Node* getLeftHint() const { return leftHint_; }
    engine::Node* getRightHint() const { return rightHint_; }
    float getDeceleration() const { return deceleration_; }

    // Extents of the content, padding included, in the content layer's coordinates.
    float getMinX() const;
    float getMaxX() const;
    float getMinY() const;
    float getMaxY() const;

    // Duration 0 jumps at once without an event; otherwise "has_scrolled" is raised on every
    // frame of the move. Every target but the general one sets the other coordinate to 0.
    void scrollToPosition(const engine::Vec2& target, float duration);
    void scrollToTop(float duration);
    void scrollToBottom(float duration);
    void scrollToLeft(float duration);
    void scrollToRight(float duration);
    void scrollToPositionX(float x, float duration);
    void scrollToPositionY(float y, float duration);

    // The hand-over of the saved touch to the touched button's menu, step by step.
    bool buttonTouchBegan();
    void buttonTouchEnded();
    void buttonTouchCancelled();
    // Keeps a fresh copy of the touch (all three points at its current place). The event is not
    // kept: the platform's event lives only for its own dispatch, so the hand-over sends the
    // saved touch in an event of the layer's own.
    void setLastTouchEvent(engine::Touch* touch, engine::Event* event);

    void onEnter() override;
    void onExit() override;
    void visit(engine::RenderQueue& queue, const engine::AffineTransform& parentToWorld) override;
    void update(float dt) override;

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

  protected:
    ScrollableLayer() = default;

  private:
    struct Sample {
        engine::Vec2 position;
        int64_t time = 0;
    };

    static int64_t now();
    float axis(const engine::Vec2& point) const { return vertical_ ? point.y : point.x; }
    float lowerEnd() const;  // B of a vertical layer
    float rightEnd() const;  // R of a horizontal layer
    engine::Menu* touchedMenu() const;
    bool forwardToMenu(engine::EventTouch::EventCode code);
    void forgetButton();
    void endGesture();
    void flingStep(float dt);
    void snapBack();
    void raise(const char* eventName);
    // The hints placed and shown for where the content stands now.
    void updateHints();

    engine::Layer* content_ = nullptr;  // the child that scrolls
    engine::Node* leftHint_ = nullptr;   // children drawn over the content's edges
    engine::Node* rightHint_ = nullptr;
    bool hintsEnabled_ = true;
    bool vertical_ = true;
    int padding_ = 10;
    bool enabled_ = true;
    bool scrollEnabled_ = true;
    float scrollThreshold_ = -1000;

    bool touchActive_ = false;
    bool released_ = false;
    bool moved_ = false;
    bool forwarded_ = false;
    engine::MenuItem* touchedButton_ = nullptr;  // a descendant of the content layer
    engine::Vec2 startLocation_;
    int64_t startTime_ = 0;
    std::deque<Sample> history_;
    float velocity_ = 0;
    float deceleration_ = 0;
    engine::RefPtr<engine::Touch> savedTouch_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};

// The menu item under a world point among the node's descendants (visible with all its
// ancestors, enabled or not); the higher local z wins, the first found on a tie. Null when none.
engine::MenuItem* getTouchedButton(engine::Node* node, const engine::Vec2& point);
// Unregisters the touch listeners of every menu among the node's descendants.
void removeMenuEventListeners(engine::Node* node);

}  // namespace pool
