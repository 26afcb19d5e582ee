#pragma once

#include <set>
#include <string>

#include "engine/base/Ref.h"
#include "screens/play/ForfeitScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class Match;

// The confirmation of a forfeit: the ForfeitScreen popup over the table; confirming forfeits the
// current match (or refuses it while it is an unanswered invitation) and leads to the match list
// (through an interstitial when one is due), the tournament ladder or the event list;
// cancelling returns to the stored return state. Callers store the current state and hand over
// the match with setMatch first. GUI thread.
class ForfeitScreenState : public DialogController<ForfeitScreen> {
  public:
    static constexpr const char* FORFEIT_BUTTON = "btn_framed_blue";
    static constexpr const char* CANCEL_BUTTON = "btn_framed_red_sml";
    static constexpr const char* FORFEITING_TEXT = "msg_match_forfeit";
    static constexpr const char* FORFEITED_TEXT = "msg_match_forfeited";
    static constexpr float FORFEITED_SECONDS = 3.0f;

    static ForfeitScreenState* getInstance();

    // Holds (retains) the match, releasing the one held before; null lets go.
    void setMatch(Match* match);
    Match* getMatch() const { return match_.get(); }

    ScreenState* execute(engine::MenuItem* item) override;

    void forfeit();
    // "has_updated": null on success, the failed answer otherwise.
    void forfeitCompletion(engine::Ref* object);

  protected:
    ForfeitScreenState() = default;

    // The table screens that stay under the popup; over any other view the return state's view
    // is built first.
    virtual const std::set<std::string>& tableScreens() const;
    // back() closes an enabled popup, lets the match go and returns the stored return state (the
    // match list when none is stored); otherwise (loading, or a dialog up on it) it stays.
    ScreenState* closedTo() override;

  private:
    void showBeneath() override;
    static void archiveLeftMatch(int matchId);

    engine::RefPtr<Match> match_;
};

}  // namespace pool
