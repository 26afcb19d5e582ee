#pragma once

#include <functional>

#include "engine/base/Ref.h"

namespace pool {

class ScreenState;
class ScreenVisit;
class WebResponse;

// What the live forfeit prompt and the live cue shop share when the player comes back to a
// live match whose turn ran out meanwhile: read the live match again (or, when it is over, the
// match it was) and go to the state that fits it. A failed read ends the wait dialog, shows the
// error and is tried again with a growing delay, so the player is never left behind a wait.
// GUI thread.
class LiveMatchRouting {
  public:
    static constexpr float FIRST_RETRY_SECONDS = 1.5f;
    static constexpr float MAX_RETRY_SECONDS = 12.0f;

    // owner: the current controller, which schedules the retries; visit: the owner's, for which
    // the reads are waited for; forceShowLive: whether the live state chosen builds a new table
    // view.
    LiveMatchRouting(ScreenState* owner, ScreenVisit& visit, bool forceShowLive)
        : owner_(owner), visit_(visit), forceShowLive_(forceShowLive) {}

    // Shows the wait dialog and reads the live match.
    void refresh(int matchId);
    void handleCurrentLiveMatchUpdated(engine::Ref* object);
    void handleCurrentLiveMatchCompleted(engine::Ref* object);
    void handleFailure(engine::Ref* object);

    // Has the visit hear the match controller's "has_updated" when it carries a failed answer
    // (a failed live call); without one it is other news and not a failure.
    static void observeFailedUpdate(ScreenVisit& visit, std::function<void(engine::Ref*)> onFailure);

    // Whether a match controller's notification object is a failed answer (a successful refresh of
    // a match also comes with its answer).
    static bool isFailure(engine::Ref* object);

    // The state for the current match: the result, the own turn or the watcher; null without one.
    static ScreenState* nextState();

  private:
    void stopObserving();
    void observeAnswers();
    void read();

    ScreenState* owner_;
    ScreenVisit& visit_;
    bool forceShowLive_;
    int matchId_ = 0;
    // Whether the read that is under way is of the recorded match rather than the live one.
    bool readingMatch_ = false;
    float retryDelay_ = FIRST_RETRY_SECONDS;
};

}  // namespace pool
