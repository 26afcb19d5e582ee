#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "screens/play/PlayScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class Match;

// Shared part of the two tables that wait for the opponent (after the player's turn and while
// the opponent is to play): the play view of the current match with nothing to shoot, the wait
// for the push that says the watched match changed, its refresh, and the buttons that behave as
// on the player's own table. The kinds decide how the view is prepared and where the refreshed
// match goes. GUI thread.
class TableWaitState : public ScreenController<PlayScreen> {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay";
    // Shown on the match list when the table has no match to show.
    static constexpr const char* MATCH_UNAVAILABLE = "msg_match_unavailable";

    ScreenState* show() override;
    // The buttons both tables share: forfeit (of the current match), replay, menu, those named
    // in the kind's turn buttons and those of the sliding panel and of a tip, handed to the turn
    // controller; the controller itself for any other.
    ScreenState* execute(engine::MenuItem* item) override;

    // Observes "has_unupdated_match"; run when the view is shown. A push about the watched match
    // that came while no table listened (the toss flew, a replay or this view loaded), kept by
    // the match controller, is answered now.
    void screenShown();
    // "has_unupdated_match": the object is a text holding the id of the match that changed.
    void updateMatch(engine::Ref* object);
    // "has_updated_match": the refreshed match arrived.
    void updateCurrentMatchCompletion(engine::Ref* object);

    int getWatchedMatchId() const { return watchedMatchId; }

  protected:
    // turnButtons: the names the kind hands to the turn controller, which handles them as on the
    // player's own table.
    explicit TableWaitState(std::initializer_list<const char*> turnButtons)
        : turnButtons_(turnButtons.begin(), turnButtons.end()) {}

    // The object of a "has_unupdated_match" names the watched match.
    bool isWatched(engine::Ref* object) const;
    // Prepares a newly displayed view for the current match.
    virtual void viewDisplayed(PlayScreen* view) = 0;
    // Run each time the view enters the scene; nothing by default.
    virtual void viewEntered(PlayScreen* view);
    // The next controller for the refreshed current match; null to stay on the table. Base: once
    // the opponent's turn is over, the opponent's replay when replays play by themselves and the
    // opponent has not forfeited, else the player's turn, each on a new view; else the result.
    virtual ScreenState* route();

    // Builds a new view unless the play view is on screen and force-show is clear.
    bool needsNewView() const;

    // The opponent's turn is over on the refreshed match: it is the player's turn or the match
    // has ended. A push comes with every shot of the opponent; a turn replayed while it goes on
    // would be replayed again, whole, once it ends.
    static bool isOpponentTurnOver(const Match* match);

    int watchedMatchId = 0;

  private:
    // Fetches the watched match behind the wait dialog.
    void refresh();

    // A fetch of the watched match is under way: this visit waits for its answer.
    bool refreshing() const;

    // A push that came after the fetch under way was sent asks for another once it is answered
    // (the answer may be older than the push).
    bool refetch_ = false;
    const std::vector<std::string> turnButtons_;
};

}  // namespace pool
