#pragma once

#include <sys/time.h>

#include <string>

#include "screens/start/LiveMatchResumingState.h"

namespace pool {

class SplashScreen;

// The start-up spine: registers the named system states, checks the network and the server's
// status, runs the counted start-up steps (store items and each pending store package, the
// configuration, the player record, the social re-login with the daily display-name refresh)
// while the splash's bar fills, keeps the splash at least MINIMUM_SECONDS, then routes the
// player: the entry screen, a running live match, the tournament ladder, the live queue, the
// gameplay tutorial or the main menu with its prompt chain. Every entry runs the whole sequence
// again. Each step is completed only by its own request's end, once; completions of an earlier
// entry, or arriving after another controller took over, change nothing. GUI thread.
class SplashScreenState : public LiveMatchResumingState {
  public:
    static constexpr float MINIMUM_SECONDS = 2.0f;
    static constexpr const char* LOGIN_EXPIRED_TEXT = "msg_login_fb_expired";
    static constexpr const char* DISPLAY_NAME_PATH = "/users/update_fb_display_name";
    static constexpr const char* DISPLAY_NAME_KEY = "last_display_name_update";
    static constexpr const char* ACCESS_TOKEN = "fb_access_token";
    static constexpr const char* ORPHAN_SHOTS_QUERY =
        "delete from update_match where match_id not in (select id from match)";

    static SplashScreenState* getInstance();

    // The network-down view at once when offline; otherwise the splash view (unless shown).
    ScreenState* show() override;
    void didEnterBackground() override {}

    // The social network's application and page ids, settings of the build.
    void setSocialApplication(const std::string& applicationId, const std::string& pageId);

    // Runs once per entry, on "server_up": starts the counted steps.
    void initialise();
    void incrementStepsRemaining();
    // Completes a step; the last one schedules the routing.
    void scheduleInitialScreen();
    void handleFacebookRelogin();
    void updateFacebookDisplayName();
    void showInitialScreen(float delta);

    int getStepsRemaining() const { return stepsRemaining; }
    bool hasSocialReloginFailed() const { return socialReloginFailed; }

  protected:
    ScreenState* getStateWithoutMatch() override;
    void routeWithoutLiveMatch(const Callback& waiter) override;
    void afterLiveRouting() override;
    void addStep() override { incrementStepsRemaining(); }
    void completeStep() override { scheduleInitialScreen(); }

  private:
    SplashScreenState() = default;

    // The splash view when it is the current screen.
    static SplashScreen* getSplashView();
    void splashDisplayed();
    void giveIdentityToAnalytics();

    timeval startTime{};
    bool socialReloginFailed = false;
    int stepsRemaining = 0;

    std::string socialApplicationId;
    std::string socialPageId;
};

}  // namespace pool
