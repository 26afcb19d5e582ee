#pragma once

#include "engine/base/Ref.h"
#include "model/MiniGameCompetition.h"

namespace pool {

// The event that a controller of the event screens works on, set before changing to it. Held,
// so that a fetch of the event list meanwhile cannot release it. GUI thread.
class HeldMiniGameCompetition {
  public:
    void setMiniGameCompetition(MiniGameCompetition* event) { event_ = event; }
    MiniGameCompetition* getMiniGameCompetition() const { return event_.get(); }

  protected:
    engine::RefPtr<MiniGameCompetition> event_;
};

}  // namespace pool
