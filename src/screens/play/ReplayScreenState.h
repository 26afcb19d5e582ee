#pragma once

#include <string>
#include <utility>
#include <vector>

#include "screens/play/ReplayScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class Ball;
class Match;
class Move;
class WebResponse;

// Base of the replay controllers: plays a window of consecutive recorded moves of the current
// match back on the replay table, fetching the moves it lacks, with the foul, turn, group and
// result messages between shots, the pocketed-ball rows, previous / next / skip / exit, and at the
// end the route the match's state asks for. Each kind is a process-wide singleton; GUI thread.
class ReplayScreenState : public ScreenController<ReplayScreen> {
  public:
    // Dispatched at once, without data, after every replay answer (also a failed one).
    static constexpr const char* REPLAY_MOVES_UPDATED = "replay_moves_updated";
    static constexpr const char* REPLAY_MOVES_PATH = "replay_moves";
    static constexpr const char* SCREEN_NAME = "game_replay";
    // Shown on the match list when a replay has nothing it can show.
    static constexpr const char* REPLAY_UNAVAILABLE = "msg_replay_unavailable";
    // How far one step back past the window's start reaches.
    static constexpr int STEP_BACK_MOVES = 10;

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    // Sets the window's bounds for the kind; true when any of its moves is missing locally.
    virtual bool shouldUpdateMoves() = 0;
    // Builds the window from the replay match and shows the move at moveIndex.
    virtual void configureReplayMoves();
    // Extends the window ten moves back and shows the move before the old window's first.
    virtual void getMoreReplayMoves();
    // Requests the window's moves from the server.
    virtual void getReplayMoves() = 0;
    virtual void handleReplayMovesResponse(WebResponse* response);
    virtual void handleBallPocketed(Ball* ball);
    virtual void showNextMove(engine::Ref* object);
    // The replay match's pocketed lists as they stood before the move at the index.
    virtual void configureReplayMatchPocketedBalls(int index) = 0;
    virtual void configureBallPositions(float cueRotation);
    virtual void showMatch(engine::Ref* object);
    virtual void configureReplayBallPositions();

    // The next controller for the current match after a switch from the other-match panel
    // (force-show set), or null.
    ScreenState* getMatchScreen();

    // For checks.
    Match* getReplayMatch() const { return replayMatch; }
    int getMoveIndex() const { return moveIndex; }
    int getFirstMoveNum() const { return firstMoveNum; }
    int getLastMoveNum() const { return lastMoveNum; }
    const std::vector<Move*>& getMoves() const { return moves; }
    Move* getCurrentMove() const { return currentMove; }
    int getPendingFinishSteps() const { return pendingFinishSteps; }

  protected:
    ReplayScreenState();
    ~ReplayScreenState() override;

    // The window's bounds, for the kinds.
    void setWindow(int first, int last) {
        firstMoveNum = first;
        lastMoveNum = last;
    }
    // The kinds' shouldUpdateMoves(): the window is the one `bounds` gives for the current match;
    // true when any of its moves is missing locally, or there is no match.
    bool updateWindow(std::pair<int, int> (*bounds)(const Match& match));
    // The kinds' getReplayMoves(): one more step to wait for, the wait dialog (after `dialogDelay`
    // seconds) and the request.
    void fetchReplayMoves(const std::string& path, int moveNum, bool withMoveNum, float dialogDelay);
    // The current table view (a replay's, or live watching's play view), null when another kind
    // of view is current.
    static GamePlayScreen* getTableScreen();
    // Sends a replay-moves request whose answer goes to handleReplayMovesResponse.
    void requestReplayMoves(const std::string& path, int moveNum, bool withMoveNum);
    void releaseReplayMatch();
    // The final pocketed lists of the current match as they stood before the move at the index.
    void configureFinalPocketedBalls(int index);
    // The pocketed lists of the last-move and opponent's-turn replays before the move at the
    // index: the answer's lists before the replayed moves while the groups are decided in or
    // after the window, else the final lists.
    void configureTurnPocketedBalls(int index);
    // Leaves a replay that has nothing it can show for the match list, with an error there.
    void abandon();

    Match* replayMatch = nullptr;
    int moveIndex = 0;
    Move* currentMove = nullptr;
    int pendingMoveSteps = 0;
    int pendingFinishSteps = 0;
    int firstMoveNum = 0;
    int lastMoveNum = 0;
    int userPocketCount = 0;
    int opponentPocketCount = 0;
    std::vector<Move*> moves;

  private:
    void startReplay();
    // The move on the table stops, behind a disabled view, for a step of the player's.
    void stopShownMove();
    void forward();
    void forwardAhead();
    void backward();
    void exit();
    ScreenState* selectMatch(engine::MenuItem* item);
    void showNotificationMatch(engine::Ref* object);
    void stopPlay();
    void handleMatchNotification(engine::Ref* object);
    void showMessage();
    void showMatchResultMessage(engine::Ref* object);
    void showNextMoveWrapper(engine::Ref* object);
    void flip();
    void handleReplayFinished(engine::Ref* object);
    // Observes the notification for this visit with one of the replay's steps.
    void observe(const std::string& name, void (ReplayScreenState::*handler)(engine::Ref*));

  protected:
    // The end of a replayed shot on the table.
    void handleEngineCompletion(engine::Ref* object);
    // The coin of move 1 has been tossed in this replay.
    bool flipShown = false;
};

}  // namespace pool
