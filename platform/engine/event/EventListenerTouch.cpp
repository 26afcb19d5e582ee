/*
 * Creates touch listeners and keeps the list of touches each has claimed, matched by object
 * address and not by finger id.
 */
#include "engine/event/EventListenerTouch.h"

#include <algorithm>

#include "engine/event/Touch.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::any_of(claimed_.begin(), claimed_.end(),
                       [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

// A repeated claim adds nothing. The RefPtr keeps the Touch alive, so no new touch can take its
// address while claimed.
void EventListenerTouchOneByOne::claim(Touch* touch) {
    if (!hasClaimed(touch))
        claimed_.emplace_back(touch);
}

void EventListenerTouchOneByOne::releaseClaim(const Touch* touch) {
    std::erase_if(claimed_, [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

}  // namespace engine
