#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "ui/BasicScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Node;
}

namespace pool {

// Shows a full-screen ad between two controllers: the caller stores the controller to continue
// with, then switches here. Without a prepared ad the stored controller is shown at once;
// otherwise the current view's contents hide behind a wait dialog while the ad runs (against the
// computer once the network reports it ready, at most 5 s later), and its close leads on to the
// stored controller, or to the level-up dialog first. The controller that switched here stays
// current while the ad runs; the ad's notifications are observed for the run, which its close
// ends. GUI thread.
class AdScreenState : public ScreenState {
  public:
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr float WAIT_DIALOG_SECONDS = 600.0f;
    static constexpr float LOAD_AD_TIMEOUT = 5.0f;
    // Game time without a close report after the ad was asked for (the main loop stands still
    // while an ad is on screen), after which the hidden view comes back as if it had closed.
    static constexpr float CLOSE_AD_TIMEOUT = 30.0f;
    static constexpr const char* LOAD_AD_TIMEOUT_KEY = "load_ad_timed_out";
    static constexpr const char* CLOSE_AD_TIMEOUT_KEY = "close_ad_timed_out";

    static AdScreenState* getInstance();

    ScreenState* show() override;
    // The controller to continue with: the stored one, or the level-up dialog before it.
    ScreenState* back() override;

    // "full_screen_ad_closed".
    void changeScreen(engine::Ref* object);
    // "has_unupdated_match", the object the match id as text.
    void setShouldUpdateMatch(engine::Ref* matchId);
    // "ad_prepare_completed", and the load time-out.
    void showAd(engine::Ref* object);
    void loadAdTimedOut(float delta);

    bool isRunning() const;
    // Whether the running ad waits for the notification.
    bool observes(const std::string& name) const { return run_.observes(name); }
    size_t getHiddenNodeCount() const { return hiddenNodes_.size(); }

  private:
    AdScreenState() = default;

    void hideViewContents(BasicScreen* view);
    // Observers, timers and the running marks go; the hidden nodes stay for back().
    void stopObserving();
    void scheduleCloseTimeout();

    std::vector<engine::RefPtr<engine::Node>> hiddenNodes_;
    // The ad's run, from show() to its close.
    ScreenVisit run_;
    // The controller and view the ad was shown over: a close that arrives after either changed
    // switches nothing.
    ScreenState* hostState_ = nullptr;
    engine::RefPtr<BasicScreen> hostView_;
};

}  // namespace pool
