#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "screens/minigames/HeldMiniGameCompetition.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

class WebResponse;

// The entry of an event paid by a video: over the event's details (behind a wait dialog) it shows
// the video that is ready, or has one prepared with a 5 s time-out, and enters the event once the
// video has been watched and closed; with no video to show it hands over to the paid entry
// (MiniGameCompetitionAdFailedScreenState). It never becomes the current controller: its
// notifications and its time-out are its only ways back into the flow. A video watched whose entry
// failed is kept for the event (its token), so the next attempt enters with it instead of asking
// for another one. GUI thread.
class MiniGameCompetitionAdScreenState : public ScreenState, public HeldMiniGameCompetition {
  public:
    static constexpr float LOADING_SECONDS = 600.0f;
    static constexpr float AD_TIMEOUT_SECONDS = 5.0f;
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr const char* TIMEOUT_KEY = "mini_game_competition_ad_timeout";

    static MiniGameCompetitionAdScreenState* getInstance();


    ScreenState* show() override;
    // Does nothing: the screen beneath is the details', held by the wait dialog.
    ScreenState* back() override;

    // Has the video network that plays next load its video now, so it is ready when asked for.
    void prepareAd();
    void showAd();
    void showAdFailed(float delta);
    void adPrepareSuccess(engine::Ref* object);
    void adPrepareFailed(engine::Ref* object);
    // The video was closed.
    void changeScreen(engine::Ref* object);

    const std::string& getPendingAdName() const { return pendingAdName_; }
    const std::string& getReadyAdName() const { return readyAdName_; }
    bool isTimeOutScheduled() const;
    // The token of a video watched for the event that no entry has used yet; empty when none.
    std::string getHeldToken(int eventId) const;

  private:
    MiniGameCompetitionAdScreenState() = default;

    void cancelTimeOut();
    // Ends the video's waits so far; later ones are observed afresh.
    void stopObserving();
    // The entry paid by the video held for the event.
    void enterWithVideo();
    void handleEnterResponse(WebResponse* response, int eventId);

    std::string pendingAdName_;
    std::string readyAdName_;
    int heldEventId_ = 0;
    std::string heldToken_;
    // The notifications of the video network that the entry waits for.
    ScreenVisit waits_;
};

}  // namespace pool
