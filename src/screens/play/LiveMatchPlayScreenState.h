#pragma once

#include "screens/play/LiveMatchRouting.h"
#include "screens/play/PlayScreenState.h"

namespace pool {

class PlayMovementHandler;
class WebResponse;

// The player's own turn of a live match: the turn-based own turn's table, working copy, shot
// simulation, join and messages, with the aim streamed to the opponent, the turn timer and the
// match clock (whose ends forfeit the turn or the match on the server), the end of the match
// reported in the answer to the aim stream, the shot sent through the live call, and its own
// routing after the turn. The back key opens the live forfeit prompt, the cue shop button the
// live cue shop. A failed live call ends the wait, shows the error and reads the live match again.
// A process-wide singleton. GUI thread.
class LiveMatchPlayScreenState : public PlayScreenState {
  public:
    static constexpr float STREAM_INTERVAL = 2.0f;
    static constexpr int TIME_OUT_FOUL = 1;
    static constexpr const char* OPPONENT_FORFEITED = "pos_opponent_forfeited";
    static constexpr const char* FOUL_TEXT_PREFIX = "foul_description_";

    static LiveMatchPlayScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;
    void didEnterBackground() override;
    void handleHit() override;
    void showMatch(engine::Ref* object) override;

    void screenShown();
    void handleTurnTimedOut(engine::Ref* object);
    void onTurnTimedOutMessageFinished(engine::Ref* object);
    void onTurnTimedOutResponse(engine::Ref* object);
    void handleMatchTimedOut(engine::Ref* object);
    void onMatchTimedOutResponse(engine::Ref* object);
    void onPlayMovementResponse(WebResponse* response);

    bool isEndingMatch() const { return endingMatch; }
    int getPendingEndCompletions() const { return pendingEndCompletions; }
    // The current play view's aim streamer, or null.
    static PlayMovementHandler* getStreamer();
    static std::string timeOutFoulText();

  private:
    LiveMatchPlayScreenState();
    void viewDisplayed();
    void stopAiming();
    void observeClocks();
    // A live call of the turn failed: the wait ends, the error shows, and the live match is read
    // again to find where the match stands.
    void observeFailure();
    void handleFailure(engine::Ref* object);
    // The answers of the turn's live calls are no longer waited for.
    void forgetShotAnswer();
    // The match ended on a clock or in the aim stream's answer: wait for the match's read and
    // the end of its messages.
    void observeMatchEnd();
    void knockoutHandOver(bool store);

    bool endingMatch = false;
    int pendingEndCompletions = 0;
    int matchId = 0;
    LiveMatchRouting routing;
};

}  // namespace pool
