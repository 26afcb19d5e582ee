#pragma once

#include <string>

#include "screens/minigames/MiniGameCompetitionSelectionScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class MiniGameCompetition;
class WebResponse;

// The event list's controller: fetches the events whenever it is shown (also over its own view,
// after a claim), opens a running event's details or an ended event's reward dialog, and the
// coin and gem shops. Back to the main menu with its prompt chain, but not while a dialog or a
// fetch holds the screen. GUI thread.
class MiniGameCompetitionSelectionScreenState : public ScreenController<MiniGameCompetitionSelectionScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* FETCH_TEXT = "msg_user_fetch_details";

    static MiniGameCompetitionSelectionScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void screenShown();
    void updateMiniGameCompetitionConfig();
    void handleMiniGameCompetitionConfigUpdate(WebResponse* response);
    // The reward dialog for an event that has ended, else its details; each with the event set.
    ScreenState* getNextState(MiniGameCompetition* event);
    // A failure to tell the player once the next fetch has drawn the list (a refused claim).
    void setPendingError(std::string text) { pendingError_ = std::move(text); }

  private:
    MiniGameCompetitionSelectionScreenState() = default;

    std::string pendingError_;
};

}  // namespace pool
