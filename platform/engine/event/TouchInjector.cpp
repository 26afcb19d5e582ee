/*
 * Turns finger positions into touch events and dispatches them before returning. The design-point
 * calls convert to view pixels and go through the InView calls, which update the Touch kept under
 * the finger id and then dispatch it. A move, end or cancel for an id that is not down does
 * nothing.
 */
#include "engine/event/TouchInjector.h"

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventTouch.h"
#include "engine/event/Touch.h"

namespace engine {

namespace {
void dispatch(EventTouch::EventCode code, Touch* touch) {
    // The event holds a bare pointer, so each caller keeps a RefPtr to the touch until this
    // returns.
    EventTouch event(code, {touch});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}
}  // namespace

TouchInjector::TouchInjector() = default;

TouchInjector::~TouchInjector() = default;

Touch* TouchInjector::getTouch(int id) const {
    auto it = touches_.find(id);
    return it == touches_.end() ? nullptr : it->second.get();
}

void TouchInjector::beganInView(int id, const Vec2& pixel) {
    // A finger that goes down again without having lifted ends its old touch first.
    if (isDown(id))
        cancelled(id);
    RefPtr<Touch> touch(Touch::create());
    touch->setTouchInfo(id, pixel.x, pixel.y);
    // Stored before the dispatch, so handlers already see the finger as down.
    touches_[id] = touch;
    dispatch(EventTouch::EventCode::BEGAN, touch.get());
}

void TouchInjector::movedInView(int id, const Vec2& pixel) {
    RefPtr<Touch> touch(getTouch(id));
    if (!touch)
        return;
    touch->moveTo(pixel.x, pixel.y);
    dispatch(EventTouch::EventCode::MOVED, touch.get());
}

void TouchInjector::endedInView(int id, const Vec2& pixel) {
    RefPtr<Touch> touch(getTouch(id));
    if (!touch)
        return;
    touch->moveTo(pixel.x, pixel.y);
    // Erased before the dispatch, so handlers see the finger as up; the local RefPtr keeps the
    // touch alive meanwhile.
    touches_.erase(id);
    dispatch(EventTouch::EventCode::ENDED, touch.get());
}

void TouchInjector::cancelled(int id) {
    RefPtr<Touch> touch(getTouch(id));
    if (!touch)
        return;
    // The touch is not moved first: cancel handlers read the last reported point.
    touches_.erase(id);
    dispatch(EventTouch::EventCode::CANCELLED, touch.get());
}

void TouchInjector::began(int id, const Vec2& designPoint) {
    beganInView(id, Touch::viewPointFromDesign(designPoint));
}

void TouchInjector::moved(int id, const Vec2& designPoint) {
    movedInView(id, Touch::viewPointFromDesign(designPoint));
}

void TouchInjector::ended(int id, const Vec2& designPoint) {
    endedInView(id, Touch::viewPointFromDesign(designPoint));
}

// If the id is already down, began cancels that older touch first.
void TouchInjector::tap(const Vec2& designPoint, int id) {
    began(id, designPoint);
    ended(id, designPoint);
}

}  // namespace engine
