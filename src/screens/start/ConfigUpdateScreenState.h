#pragma once

#include "screens/start/LiveMatchResumingState.h"

namespace pool {

// The refresh on a return from the background: names the controller to change to (itself when
// a refresh is due), and as the current controller shows the main menu view under a wait dialog,
// fetches the owned store items and the configuration again, and routes like the end of
// start-up: a running live match, the tournament ladder, the live queue, or the report step back
// into the main menu. Pending store packages add steps as at start-up; the routing runs once per
// entry and only after the configuration's own answer, so that its live match is never missed.
// GUI thread.
class ConfigUpdateScreenState : public LiveMatchResumingState {
  public:
    static constexpr const char* LOADING_TEXT = "msg_loading_game_config";

    static ConfigUpdateScreenState* getInstance();

    // By the first rule that applies: a forced refresh (cleared) gives this controller; the first
    // return after launch (only that one), the entry screen, or a configuration check less than
    // ConfigUpdate::CONFIG_UPDATE_DURATION seconds ago (by the wall clock) give the current
    // controller; else this one.
    ScreenState* getNextState();
    // false before the player is sent out of the application: the next return does not refresh.
    void setShouldCheckUpdates(bool check) { shouldCheckUpdates = check; }
    // true when the next return must refresh whatever the other rules say.
    void setShouldForceCheckUpdates(bool force) { shouldForceCheckUpdates = force; }
    bool getShouldCheckUpdates() const { return shouldCheckUpdates; }
    bool getShouldForceCheckUpdates() const { return shouldForceCheckUpdates; }

    ScreenState* show() override;
    // Completes a refresh step; the last one routes.
    void dataUpdateCompleted();

    int getStepsRemaining() const { return stepsRemaining; }

  protected:
    ScreenState* getStateWithoutMatch() override;
    void routeWithoutLiveMatch(const Callback& waiter) override;
    void beforeLiveRouting() override;
    void addStep() override { ++stepsRemaining; }
    void completeStep() override { dataUpdateCompleted(); }

  private:
    ConfigUpdateScreenState() = default;

    void viewDisplayed();

    bool shouldCheckUpdates = false;
    bool shouldForceCheckUpdates = false;
    int stepsRemaining = 0;

    bool configurationDone = false;
    bool routed = false;
};

}  // namespace pool
