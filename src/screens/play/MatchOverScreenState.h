#pragma once

#include "screens/play/MatchOverScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

// The result of the current match, once it is over: the MatchOverScreen popup over the table
// (building the table first when another screen is up). Showing it plays the victory or defeat
// sound and archives and saves the match; its buttons lead to the rematch, the share post, the
// full replay, the friends list and the chat; closing leads to the match list (through an
// interstitial or the level-up dialog when due). GUI thread.
class MatchOverScreenState : public DialogController<MatchOverScreen> {
  public:
    static constexpr const char* MATCH_COUNT_KEY = "match_count";
    static constexpr const char* THIRD_MATCH_EVENT = "three_match";
    static constexpr const char* SHARE_EVENT = "af_share";
    static constexpr const char* VICTORY_SOUND = "victory.mp3";
    static constexpr const char* DEFEAT_SOUND = "defeat.mp3";
    static constexpr const char* STARTING_TEXT = "msg_match_start";
    static constexpr const char* INVITED_TEXT = "msg_match_rematch_invite";
    static constexpr float INVITED_SECONDS = 3.0f;

    static MatchOverScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Closes an enabled popup (it stays on the table, disabled, until the next view replaces
    // it) and goes where closedTo() says; otherwise stays.
    ScreenState* back() override;

    // Shows the popup over the table (again, when the table holds it already).
    void showDialog();
    void rematch();
    // "has_updated": null on success, the failed answer otherwise.
    void rematchCompletion(engine::Ref* object);
    void brag();

    int getMatchId() const { return matchId_; }
    bool isAdDue() const { return adDue_; }

  private:
    MatchOverScreenState() = default;

    void initDialog(MatchOverScreen* popup) override;
    // The ad when one is due, else the level-up dialog when the player has levelled up, else
    // the match list.
    ScreenState* closedTo() override;
    // The popup is up: its sound, and the result acknowledged.
    void displayed();

    int matchId_ = 1;
    bool adDue_ = false;
};

}  // namespace pool
