#pragma once

#include <json/value.h>

#include "screens/play/LiveMatchRouting.h"
#include "screens/play/ReplayOpponentScreenState.h"

namespace pool {

class PlayMovementHandler;
class PlayScreen;
class WebResponse;

// The opponent's turn of a live match, on the play view in replay mode: the opponent's aim played
// back as it streams in, the opponent's turn timer, and each shot fetched and replayed once the
// server announces it, by push or by polling (every 2.0 s with a push id, else once idle for 5 s,
// and again with a growing delay after a failed poll). A lost turn or the end of the opponent's
// clock is shown with its messages. The turn passing to the player hands over to the live own
// turn; the end of the match leads to the result. It keeps the id of the match it watches, and a
// failed read ends its wait, shows the error and reads the live match again. GUI thread.
class LiveMatchWatchingScreenState : public ReplayOpponentScreenState {
  public:
    static constexpr const char* POLL_PATH = "polling_live_replay_move";
    static constexpr const char* MOVES_PATH = "live_replay_moves";
    static constexpr float PUSH_POLL_SECONDS = 2.0f;
    static constexpr float IDLE_POLL_SECONDS = 5.0f;
    static constexpr float MAX_RETRY_SECONDS = 16.0f;
    static constexpr float STREAM_INTERVAL = 2.0f;

    static LiveMatchWatchingScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* back() override;
    void didEnterBackground() override;
    bool shouldUpdateMoves() override { return false; }
    void configureReplayMoves() override;
    void getReplayMoves() override;
    void showNextMove(engine::Ref* object) override;
    void configureBallPositions(float cueRotation) override;
    void showMatch(engine::Ref* object) override;

    // Forgets the cue that the opponent's aim stream last showed.
    void resetOpponentCueId() { opponentCueId_ = NO_CUE; }
    int getOpponentCueId() const { return opponentCueId_; }
    // Seconds between a new view's display and the start of the opponent's turn clock.
    void setTimerDelayAmount(float seconds) { timerDelayAmount_ = seconds; }
    float getTimerDelayAmount() const { return timerDelayAmount_; }

    void screenShown();
    void schedulePollingNewMove();
    void pollIfSlow(float dt);
    void pollingMovesFromServer(float dt);
    void onNotificationReceived(engine::Ref* object);
    void onPayload(const Json::Value& payload);
    void handleCueChanged(int cueId);

    int getMatchId() const { return matchId_; }
    int getPollCount() const { return pollCount_; }
    // The current play view's aim streamer, or null.
    static PlayMovementHandler* getStreamer();

  private:
    static constexpr int NO_CUE = -1;

    LiveMatchWatchingScreenState() : routing_(this, visit(), true) {}
    static PlayScreen* getView();
    void viewDisplayed();
    void pollAnswered(WebResponse* response);
    void stopPolling();
    void onPullMoveNotificationReceived(const Json::Value& payload);
    void onTurnTimedOutReceived();
    void onMatchTimedOutNotificationReceived(const Json::Value& payload);
    void handleCurrentLiveMatchUpdated(engine::Ref* object);
    void handleCurrentLiveMatchCompleted(engine::Ref* object);
    void preShowMatch(const char* notification);
    void onMatchTimedOutReceived(engine::Ref* object);
    // A read the watching waits on failed: its waits end, the error shows, and the live match is
    // read again (with a growing delay while that fails too) to find where the match stands.
    void observeFailure();
    void handleFailure(engine::Ref* object);
    // The read of the live match (or of the match it was) is no longer waited for.
    void forgetLiveRead();
    void stopTable();
    void setBackEnabled(bool enabled);
    // Animates the view's messages; without this watching's view displayed there are none to
    // show, and their end follows at once.
    void animateMessages();

    int opponentCueId_ = NO_CUE;
    float timerDelayAmount_ = 0;
    int matchId_ = 0;
    int pollCount_ = 0;
    bool pollInFlight_ = false;
    int pendingTurnTimeOutSteps = 0;
    int pendingMatchTimeOutSteps = 0;
    long long lastActivityMs_ = 0;
    float retryDelay_ = PUSH_POLL_SECONDS;
    LiveMatchRouting routing_;
    // The view built (or kept) for this watching; compared, never used once replaced.
    const BasicScreen* view_ = nullptr;
    // A fetched match whose moves wait for the view to be displayed.
    bool fetchWhenDisplayed_ = false;
};

}  // namespace pool
