#pragma once

#include <functional>
#include <vector>

#include "screens/play/PlayScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Touch;
}

namespace pool {

class Ball;
class Match;

// The player's own turn of a turn-based match: the table for the current match, aimed and
// struck on a working copy, the shot sent to the game server, the join of the server's answer
// and the end of the simulation, the shot's messages, and then the next shot or the controller
// the match leads to. The live own turn derives from it. A process-wide singleton. GUI thread.
class PlayScreenState : public ScreenController<PlayScreen> {
  public:
    static constexpr const char* TURN_COUNT_KEY = "turn_count";
    static constexpr const char* FIVE_TURN_EVENT = "five_turn";
    static constexpr int MAX_TURN_COUNT = 5;
    static constexpr float WAIT_DIALOG_DELAY = 2.0f;
    // The text of the wait between the balls' rest and the server's answer.
    static constexpr const char* DECIDING_TEXT = "msg_deciding_shot";
    static constexpr int NO_FOUL_MESSAGE = 1;

    static PlayScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;
    virtual void handleHit();
    virtual void showMatch(engine::Ref* object);

    void screenShown();
    void handleEndTurn(engine::Ref* object);
    void matchUpdateCompletion(engine::Ref* object);
    void endTurnCompletion(engine::Ref* object);
    void showDialog(float dt);
    void showMessage();
    void showMatchResultMessage(engine::Ref* object);
    void handleBallPocketed(Ball* ball);
    void animatePanelsWhenMoving(engine::Ref* object);
    void animatePanelsWhenReleased();
    void handleTouch(engine::Touch* touch);
    void handleMatchNotification(engine::Ref* object);
    void selectBoost(engine::MenuItem* item);
    void stopPlay();
    void updateNotificationMatch();
    void showNotificationMatch(engine::Ref* object);
    // The controller in which the current match is to be shown, or null.
    static ScreenState* getMatchScreen();
    void setShouldAnimateEarmark(bool animate) { shouldAnimateEarmark = animate; }

    Match* getWorkingMatch() const { return workingMatch; }
    bool isUpdating() const { return isUpdatingMatch; }
    int getPendingCompletions() const { return pendingCompletions; }
    int getPendingMessages() const { return pendingMessages; }
    const std::vector<int>& getPocketedBallNumbers() const { return pocketedBallNumbers; }
    int getPlayerPocketedCount() const { return playerPocketedCount; }
    int getOpponentPocketedCount() const { return opponentPocketedCount; }

  protected:
    PlayScreenState();
    ~PlayScreenState() override;

    void viewDisplayed();
    void viewEntered();
    // A fresh working copy of the current match with the player's default cue.
    void takeWorkingCopy();
    // show() keeps the play view on screen: it is current, force-show is clear and a working copy
    // is held.
    bool reusesView() const;
    // A new play view for a fresh working copy, not yet initialised; the current view is disabled.
    PlayScreen* createView();
    // The table set up again for the player's next shot of the same turn on a fresh working copy.
    void startNextShot(PlayScreen* view);
    // The shot is under way: the join waits for the server's answer, posted under that name,
    // and for the end of the simulation.
    void awaitShotAnswer(const char* notification);
    // Counts a turn that passed to the opponent or ended the match, up to five.
    static void countTurn();
    // Routes through the turn-passed tips and the interstitial ad to the next controller.
    void leaveFor(ScreenState* next);

    bool isUpdatingMatch = false;
    Match* workingMatch = nullptr;
    std::vector<int> pocketedBallNumbers;
    int pendingCompletions = 0;
    int pendingMessages = 0;
    int playerPocketedCount = 0;
    int opponentPocketedCount = 0;
    Match* selectedMatch = nullptr;
    bool shouldAnimateEarmark = true;
    bool shouldSwitchMatch = false;
};

}  // namespace pool
