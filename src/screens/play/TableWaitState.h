#pragma once

#include <string>

#include "core/ScreenState.h"

namespace engine {
class MenuItem;
}

namespace pool {

class PlayScreen;

// Shared part of the two tables that wait for the opponent (after the player's turn and while
// the opponent is to play): the play view of the current match with nothing to shoot, the wait
// for the push that says the watched match changed, its refresh, and the buttons that behave as
// on the player's own table. The kinds decide how the view is prepared and where the refreshed
// match goes. GUI thread.
class TableWaitState : public ScreenState {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay";
    // Shown on the match list when the table has no match to show.
    static constexpr const char* MATCH_UNAVAILABLE = "msg_match_unavailable";
    static constexpr float ERROR_SECONDS = 3.0f;

    ScreenState* show() override;

    // Observes "has_unupdated_match"; run when the view is shown.
    void screenShown();
    // "has_unupdated_match": the object is a text holding the id of the match that changed.
    void updateMatch(engine::Ref* object);
    // "has_updated_match": the refreshed match arrived.
    void updateCurrentMatchCompletion(engine::Ref* object);

    int getWatchedMatchId() const { return watchedMatchId; }
    // The watched match is fetched again once the table is shown: the controller before it was
    // told the match changed (the computer answers at once) before this table could listen.
    void refreshWhenShown() { updateDue_ = true; }

  protected:
    TableWaitState() = default;

    static PlayScreen* getPlayScreen();
    // The object of a "has_unupdated_match" names the watched match.
    bool isWatched(engine::Ref* object) const;
    // Prepares a newly displayed view for the current match.
    virtual void viewDisplayed(PlayScreen* view) = 0;
    // Run each time the view enters the scene; nothing by default.
    virtual void viewEntered(PlayScreen* view);
    // The next controller for the refreshed current match; null to stay on the table.
    virtual ScreenState* route() = 0;
    // The buttons both tables share: forfeit (of the current match), replay, menu, and those
    // handed to the turn controller. Null for a name neither handles.
    ScreenState* executeShared(engine::MenuItem* item, bool handToTurn);
    // Builds a new view unless the play view is on screen and force-show is clear.
    bool needsNewView() const;

    int watchedMatchId = 0;
    // A push for the watched match came while the new view loaded.
    bool updateDue_ = false;
};

}  // namespace pool
