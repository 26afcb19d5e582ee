#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "model/MiniGameCompetition.h"
#include "screens/LeastFormState.h"

namespace pool {

// Base of the event screens whose own view comes later: a least form that holds the event it
// was opened for. GUI thread.
class MiniGameCompetitionLeastForm : public LeastFormState {
  public:
    void setMiniGameCompetition(MiniGameCompetition* event);
    MiniGameCompetition* getMiniGameCompetition() const { return event_.get(); }

  protected:
    using LeastFormState::LeastFormState;

  private:
    engine::RefPtr<MiniGameCompetition> event_;
};

}  // namespace pool
