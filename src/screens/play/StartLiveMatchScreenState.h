#pragma once

#include <json/value.h>

#include "screens/play/StartLiveMatchScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The queue for a live opponent: asks the server for a live match with a random opponent, waits
// by push and by polling "live_match_start" every 1.5 s, then shows the opponent found and
// leads to the coin toss. It has no cancel (its back key and buttons do nothing), but it cannot
// trap the player: the server gives up on a wait that finds nobody, which brings the player back
// to the main menu with a message, and a failed request is tried again with a growing delay.
// GUI thread.
class StartLiveMatchScreenState : public ScreenController<StartLiveMatchScreen> {
  public:
    static constexpr const char* START_POLL_PATH = "live_match_start";
    static constexpr const char* NO_OPPONENT_TEXT = "msg_no_live_opponent";
    static constexpr float POLL_SECONDS = 1.5f;
    // The longest delay before a failed request is tried again.
    static constexpr float MAX_RETRY_SECONDS = 12.0f;
    static constexpr float ERROR_SECONDS = 3.0f;

    static StartLiveMatchScreenState* getInstance();

    // Builds the view unless it is up, waits for the match controller's answers and announces
    // the state at once, so that the start request is sent without waiting for the view.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;
    void didEnterBackground() override;

    void startLiveMatch();
    void schedulePollingLiveMatchStartFromServer();
    void pollingLiveMatchStartFromServer(float dt);
    void onNotificationReceived(engine::Ref* object);
    void onPollingLiveMatchStartNotificationReceived(const Json::Value& payload);
    // "has_updated": queued (no object), or a failed start or read of the live match.
    void startLiveMatchQueued(engine::Ref* object);
    // "has_updated_match": the match is made.
    void startLiveMatchCompletion(engine::Ref* object);
    // "no_live_match": the server gave up on the wait.
    void noLiveMatch(engine::Ref* object);

    // The delay before the next try of a failed request; grows with each failure in a row.
    float getRetryDelay() const { return retryDelay_; }

  private:
    StartLiveMatchScreenState() = default;

    void pollAnswered(WebResponse* response);
    void retryLater(float seconds, void (StartLiveMatchScreenState::*request)());
    void readLiveMatch();
    void failed(WebResponse* response);

    float retryDelay_ = POLL_SECONDS;
    // What a failure of "has_updated" tries again: the start or the read of the live match.
    bool reading_ = false;
};

}  // namespace pool
