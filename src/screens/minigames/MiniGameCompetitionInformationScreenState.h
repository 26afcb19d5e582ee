#pragma once

#include "engine/base/Ref.h"
#include "screens/minigames/HeldMiniGameCompetition.h"
#include "screens/minigames/MiniGameCompetitionInformationScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The event details' controller: the play button enters by the fee of the next entry (a video
// entry, the not-enough-credits dialog when the coins do not cover the fee, else the entry
// request and then the run), the leaderboard, the coin and gem shops, and back to the event list
// while the screen takes input. It holds its event, so a fetch of the list cannot release it.
// GUI thread.
class MiniGameCompetitionInformationScreenState
    : public ScreenController<MiniGameCompetitionInformationScreen>, public HeldMiniGameCompetition {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr float ERROR_SECONDS = 3.0f;

    static MiniGameCompetitionInformationScreenState* getInstance();


    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    // The way in for the play button; the screen is disabled already.
    ScreenState* enterMiniGameCompetition();
    void handleEnterResponse(WebResponse* response);

  private:
    MiniGameCompetitionInformationScreenState() = default;

    void initView(MiniGameCompetitionInformationScreen* view) override;

};

}  // namespace pool
