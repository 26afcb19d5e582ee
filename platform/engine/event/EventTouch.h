#pragma once

#include <vector>

#include "engine/event/Event.h"

namespace engine {

class Touch;

// A change of one or more touches, dispatched by EventDispatcher::dispatchEvent. The touches are
// not owned: whoever dispatches keeps them alive for the dispatch.
class EventTouch : public Event {
  public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::TOUCH), code_(code), touches_(std::move(touches)) {}
    EventCode getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

  private:
    EventCode code_;
    std::vector<Touch*> touches_;
};

}  // namespace engine
