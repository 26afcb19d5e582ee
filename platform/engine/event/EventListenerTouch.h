#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"

namespace engine {

// Receives touches one at a time. onTouchBegan decides whether the listener claims the touch:
// only claimers get that touch's moved, ended and cancelled calls. A claimer that swallows keeps
// the touch from every later listener (swallowing is off unless set). The dispatcher calls the
// handlers on the GUI thread; a handler may remove its own listener.
class EventListenerTouchOneByOne : public EventListener {
  public:
    static constexpr const char* LISTENER_ID = "__touch_one_by_one";

    static EventListenerTouchOneByOne* create();  // autoreleased

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Dispatcher bookkeeping: the touches this listener has claimed and not yet seen end.
    bool hasClaimed(const Touch* touch) const;
    void claim(Touch* touch);
    void releaseClaim(const Touch* touch);
    void releaseAllClaims() { claimed_.clear(); }

  private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}

    bool swallowTouches_ = false;
    std::vector<RefPtr<Touch>> claimed_;
};

}  // namespace engine
