#pragma once

#include <set>
#include <string>

#include "ui/ScreenState.h"
#include "engine/base/Ref.h"

namespace pool {

class BasicScreen;
class Match;

// The confirmation of a forfeit: the ForfeitScreen popup over the table; confirming forfeits the
// current match (or refuses it while it is an unanswered invitation) and leads to the match list
// (through an interstitial when one is due), the tournament ladder or the event list;
// cancelling returns to the stored return state. Callers store the current state and hand over
// the match with setMatch first. GUI thread.
class ForfeitScreenState : public ScreenState {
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

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Closes an enabled popup, lets the match go and returns the stored return state (the match
    // list when none is stored); otherwise (loading, or a dialog up on it) stays.
    ScreenState* back() override;

    void forfeit();
    // "has_updated": null on success, the failed answer otherwise.
    void forfeitCompletion(engine::Ref* object);

  protected:
    ForfeitScreenState() = default;

    static BasicScreen* getPopup();
    // Shows the popup over the current view when it is one of these tables, else over the return
    // state's view.
    ScreenState* showOver(const std::set<std::string>& tableScreens);

  private:
    static void archiveLeftMatch(int matchId);

    engine::RefPtr<Match> match_;
};

}  // namespace pool
