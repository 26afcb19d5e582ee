#pragma once

#include <functional>
#include <string>

#include "core/Lifecycle.h"
#include "core/Observer.h"
#include "engine/base/Ref.h"

namespace engine {
class MenuItem;
}

namespace pool {

class WebResponse;

// Base of every screen controller. Each controller is a singleton deciding what one screen shows
// and does; exactly one is current, and changeState is the only way to switch. The current
// controller holds the standard listeners for the system-wide conditions (lost session, network
// down, server down or unreachable, update required), which switch to the named controllers of
// the registry. GUI thread only.
class ScreenState : public engine::Ref, protected Observer {
  public:
    static constexpr const char* STATE_CHANGE_COMPLETED = "state_change_completed";
    static constexpr const char* WILL_ENTER_FOREGROUND = Lifecycle::WILL_ENTER_FOREGROUND;
    static constexpr const char* RECONNECTED = "reconnected";
    static constexpr const char* AUTHENTICATION_FAILURE_STATE = "authentication_failure";
    static constexpr const char* NETWORK_DOWN_STATE = "network_down";
    static constexpr const char* SERVER_DOWN_STATE = "server_down";
    static constexpr const char* SERVER_UNREACHABLE_STATE = "server_unreachable";
    static constexpr const char* UPDATE_REQUIRED_STATE = "update_required";

    using Callback = std::function<void()>;

    ~ScreenState() override;

    // Builds or re-enables the controller's view; returns the controller to make current (as a
    // rule itself).
    virtual ScreenState* show();
    // A pressed button, told apart by its name; returns the next controller (itself: no change).
    virtual ScreenState* execute(engine::MenuItem* item);
    // The device's back key. Base: ends the application while the current view accepts input.
    virtual ScreenState* back();
    virtual void didEnterBackground();
    // Called when the server reports the API version valid.
    virtual void didEnterForeground();
    // Called by addListeners before the standard listeners are added.
    virtual void addCustomObservers();

    static void changeState(ScreenState* next);
    static ScreenState* getCurrentState();
    static ScreenState* getStoredState();
    static void storeCurrentState();
    static void storeState(ScreenState* state);
    static std::string getCurrentScreenName();
    // Registers (or replaces) a named controller.
    static void setScreenState(const std::string& name, ScreenState* state);
    // Null for a name that was never registered.
    static ScreenState* getScreenState(const std::string& name);
    // Takes effect at the next changeState.
    static void setShouldListentoNetworkChange(bool listen);
    static bool getShouldListenToNetworkChange();
    // Runs when the application is opened from a notification while a user is signed in.
    static void setOpenFromNotificationHandler(const Callback& handler);
    // Queues "will_enter_foreground".
    static void willEnterForeground();
    static void addListeners(ScreenState* state);

    static void handleNetworkStatusChange();
    // The response is not read.
    static void handleServerMaintenance(WebResponse* response);
    static void handleServerUnreachable();
    static void handleUpdateRequired();
    static void handleOpenFromNotification();

    // Makes this controller wait for state's "state_change_completed"; the callback then runs once.
    void observeStateChange(ScreenState* state, const Callback& callback);
    // Dispatched at once: the waiting callbacks have run when it returns.
    void postStateChangedNotification();
    void stateChangeCompleted();
    bool shouldForceShow() const { return forceShow; }
    void setShouldForceShow(bool force) { forceShow = force; }
    // previousState = state, or the current controller when state is null.
    void storeCurrentStateAsPreviousState(ScreenState* state);
    ScreenState* getPreviousState() const { return previousState; }

    void handleAuthenticationFailure();
    void handleReloginFailure(int userId);

    // Statics back to a freshly loaded library (controllers themselves reset separately).
    static void resetForTests();

  protected:
    ScreenState() = default;

    // changeState is switching to another controller: this one's screen is going.
    virtual void left() {}

    // Controllers whose view names itself before it is shown set it at once.
    static void setCurrentScreenName(const std::string& name);
    // The back key's usual answer: next while the current view takes input, else this controller
    // (a dialog is up).
    ScreenState* backTo(ScreenState* next);
    // The stored controller when one other than this is stored, else fallback.
    ScreenState* storedStateOr(ScreenState* fallback);

    ScreenState* previousState = nullptr;
    Callback stateChangeCallback;
    ScreenState* observedState = nullptr;
    bool forceShow = false;
};

}  // namespace pool
