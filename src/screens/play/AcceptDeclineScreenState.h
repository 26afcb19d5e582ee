#pragma once

#include "screens/play/AcceptDeclineScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

class MatchController;

// The answer to an invitation, the current match: the AcceptDeclineScreen popup over the main
// menu or the table; accepting starts the match with the coin toss, declining and closing return
// to the stored return state. GUI thread.
class AcceptDeclineScreenState : public DialogController<AcceptDeclineScreen> {
  public:
    static constexpr const char* ACCEPT_BUTTON = "btn_framed_blue";
    static constexpr const char* REFUSE_BUTTON = "btn_framed_red_sml";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* ACCEPTING_TEXT = "msg_match_accepting";
    static constexpr const char* REFUSING_TEXT = "msg_match_refusing";

    static AcceptDeclineScreenState* getInstance();

    // The match to make current again when the popup closes over the after-turn table.
    void setPreviousMatchId(int matchId) { previousMatchId_ = matchId; }
    int getPreviousMatchId() const { return previousMatchId_; }

    ScreenState* execute(engine::MenuItem* item) override;

    void accept();
    void reject();
    // "has_updated": null on success, the failed answer otherwise.
    void acceptCompletion(engine::Ref* object);
    void rejectCompletion(engine::Ref* object);

  private:
    AcceptDeclineScreenState() = default;

    // The main menu's view under the popup, unless the menu or the table is up.
    void showBeneath() override;
    // back() closes an enabled popup to the stored return state (the match list when none is
    // stored); otherwise (loading, or a dialog up on it) it stays.
    ScreenState* closedTo() override;
    // The wait dialog on the popup, the wait for the answer, then the request.
    void send(const char* waitText, void (AcceptDeclineScreenState::*completion)(engine::Ref*),
              void (MatchController::*request)());

    int previousMatchId_ = 1;
};

}  // namespace pool
