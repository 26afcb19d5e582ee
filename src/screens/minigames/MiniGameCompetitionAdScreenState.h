#pragma once

#include "screens/minigames/MiniGameCompetitionLeastForm.h"

namespace pool {

// The entry by video of an event, chosen on its details when the next entry is paid by a video;
// back to the details.
// For now a plain view with its way out; its own screen comes later. GUI thread.
class MiniGameCompetitionAdScreenState : public MiniGameCompetitionLeastForm {
  public:
    static MiniGameCompetitionAdScreenState* getInstance();
    // Has the video network that plays next load its video now, so it is ready when asked for.
    void prepareAd();

  protected:
    ScreenState* leadOn() override;

  private:
    MiniGameCompetitionAdScreenState();
};

}  // namespace pool
