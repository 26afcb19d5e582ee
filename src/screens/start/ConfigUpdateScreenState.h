#pragma once

#include <ctime>
#include <functional>

#include "core/ScreenState.h"

namespace pool {

// The refresh that runs when the application returns from the background: it names the
// controller to change to (itself when a configuration refresh is due, otherwise the current
// one). The refresh itself comes with the configuration download. GUI thread.
class ConfigUpdateScreenState : public ScreenState {
  public:
    // The wall clock in whole seconds; tests put their own.
    using Clock = std::function<time_t()>;

    static ConfigUpdateScreenState* getInstance();

    // By the first rule that applies: a forced refresh (cleared) gives this controller; the first
    // return after launch (only that one), the entry screen, or a configuration check less than
    // ConfigUpdate::CONFIG_UPDATE_DURATION seconds ago give the current controller; else this one.
    ScreenState* getNextState();
    // false before the player is sent out of the application: the next return does not refresh.
    void setShouldCheckUpdates(bool check) { shouldCheckUpdates_ = check; }
    // true when the next return must refresh whatever the other rules say.
    void setShouldForceCheckUpdates(bool force) { shouldForceCheckUpdates_ = force; }

    void setClock(Clock clock);

    static void resetForTests();

  private:
    ConfigUpdateScreenState();

    bool shouldCheckUpdates_ = false;
    bool shouldForceCheckUpdates_ = false;
    Clock clock_;
};

}  // namespace pool
