#pragma once

#include <json/value.h>

#include "screens/LeastFormState.h"
#include "screens/play/LiveMatchRouting.h"

namespace pool {

class WebResponse;

// The opponent's turn of a live match. For now a plain view of the table, but it already hears
// what the opponent does: by push and by polling (every 2.0 s with a push id, else once idle for
// 5 s, and again with a growing delay after a failed poll), and on a shot, a lost turn or the end
// of the match it reads the match again and follows it (the own turn, the result, or watching
// on). It keeps the id of the match it watches. GUI thread.
class LiveMatchWatchingScreenState : public LeastFormState {
  public:
    static constexpr const char* POLL_PATH = "polling_live_replay_move";
    static constexpr float PUSH_POLL_SECONDS = 2.0f;
    static constexpr float IDLE_POLL_SECONDS = 5.0f;
    static constexpr float MAX_RETRY_SECONDS = 16.0f;

    static LiveMatchWatchingScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* back() override;
    void didEnterBackground() override;

    // Forgets the cue that the opponent's aim stream last showed.
    void resetOpponentCueId() { opponentCueId_ = NO_CUE; }
    int getOpponentCueId() const { return opponentCueId_; }
    // Seconds the watching waits before it first asks for the opponent's shot.
    void setTimerDelayAmount(int seconds) { timerDelayAmount_ = seconds; }
    int getTimerDelayAmount() const { return timerDelayAmount_; }

    void schedulePollingNewMove();
    void pollIfSlow(float dt);
    void pollingMovesFromServer(float dt);
    void onNotificationReceived(engine::Ref* object);
    void onPayload(const Json::Value& payload);

    int getMatchId() const { return matchId_; }
    int getPollCount() const { return pollCount_; }

  private:
    static constexpr int NO_CUE = -1;

    LiveMatchWatchingScreenState() : LeastFormState("gameplay", "Your opponent's live turn"), routing_(this, true) {}
    void pollAnswered(WebResponse* response);
    void stopPolling();

    int opponentCueId_ = NO_CUE;
    int timerDelayAmount_ = 0;
    int matchId_ = 0;
    int pollCount_ = 0;
    long long lastActivityMs_ = 0;
    float retryDelay_ = PUSH_POLL_SECONDS;
    LiveMatchRouting routing_;
};

}  // namespace pool
