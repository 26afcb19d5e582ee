#pragma once

#include "screens/play/PracticePlayScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class Match;

// The practice table: the player shoots alone on a fresh rack of a local match of the practice
// rule and mode (the cue ball may always be moved, a shot always played), re-racks at will and
// may try the three guideline boosts from a daily practice stock that leaves the bought boosts
// alone. Nothing is stored or sent to the server. Opened from the tutorial list and back there.
// GUI thread.
class PracticePlayScreenState : public ScreenController<PracticePlayScreen> {
  public:
    // The time (seconds since the epoch) the practice stock was last refilled.
    static constexpr const char* BOOST_UPDATE_TIME_KEY = "practice-boost-update-time";
    static constexpr int DAILY_PRACTICE_BOOSTS = 2;
    static constexpr float RACK_CUE_ROTATION = 180.0f;
    static constexpr int OPPONENT_ID = 1;

    static PracticePlayScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The tutorial list, while no shot runs; nothing while one does.
    ScreenState* back() override;

    // Sets each practice count to 2 when the UTC day has changed since the last refill.
    void setPracticeBoost();
    // A new rack on the table.
    void reset();
    void selectBoost(engine::MenuItem* item);
    void animatePanelsWhenMoving(engine::Ref* object);
    void handleEndTurn(engine::Ref* object);
    void handleHit();
    void animatePanelsWhenReleased();

    Match* getPracticeMatch() const { return practiceMatch; }

    // A local match of the signed-in player under the practice rule and mode, with no balls yet
    // and nothing stored or sent; the caller owns it.
    static Match* newLocalMatch(int id);

  protected:
    // A new table: the boost panel as no boost is chosen, and a fresh rack.
    void viewLoaded() override;

  private:
    PracticePlayScreenState() = default;
    ~PracticePlayScreenState() override;

    // A new practice match of the signed-in player, racked, with the player's default cue; the
    // caller owns it.
    static Match* newPracticeMatch();
    void replaceMatch();

    Match* practiceMatch = nullptr;
};

}  // namespace pool
