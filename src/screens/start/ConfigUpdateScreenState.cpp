#include "screens/start/ConfigUpdateScreenState.h"

#include <utility>

#include "model/ConfigUpdate.h"
#include "screens/start/FirstScreenState.h"

namespace pool {

namespace {
ConfigUpdateScreenState* instance = nullptr;

time_t wallClock() {
    return time(nullptr);
}
}  // namespace

ConfigUpdateScreenState* ConfigUpdateScreenState::getInstance() {
    if (!instance)
        instance = new ConfigUpdateScreenState();
    return instance;
}

ConfigUpdateScreenState::ConfigUpdateScreenState() : clock_(wallClock) {}

ScreenState* ConfigUpdateScreenState::getNextState() {
    if (shouldForceCheckUpdates_) {
        shouldForceCheckUpdates_ = false;
        return this;
    }
    ScreenState* current = getCurrentState();
    // Starts false, so the first return after launch never refreshes unless forced.
    if (!shouldCheckUpdates_) {
        shouldCheckUpdates_ = true;
        return current;
    }
    if (current == FirstScreenState::getInstance())
        return current;
    const time_t lastCheck = ConfigUpdate::getInstance()->getLastCheckConfigUpdateTime().tv_sec;
    if (clock_() - lastCheck < ConfigUpdate::CONFIG_UPDATE_DURATION)
        return current;
    return this;
}

void ConfigUpdateScreenState::setClock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock(wallClock);
}

void ConfigUpdateScreenState::resetForTests() {
    if (ConfigUpdateScreenState* state = instance) {
        instance = nullptr;
        state->release();
    }
}

}  // namespace pool
