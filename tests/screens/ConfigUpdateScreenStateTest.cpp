#include <gtest/gtest.h>

#include "model/ConfigUpdate.h"
#include "model/WallClock.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/SplashScreenState.h"

namespace pool {
namespace {

class ConfigUpdateScreenStateTest : public testing::StartScreenFixture {
  protected:
    void SetUp() override {
        StartScreenFixture::SetUp();
        state()->setClock([this] { return now_; });
    }

    static ConfigUpdateScreenState* state() { return ConfigUpdateScreenState::getInstance(); }

    void lastCheckAgo(time_t seconds) {
        ConfigUpdate::getInstance()->setLastCheckConfigUpdateTime(timeval{now_ - seconds, 999999});
    }

    time_t now_ = 1700000000;
};

TEST_F(ConfigUpdateScreenStateTest, TheFirstReturnAfterLaunchIsSkippedOnly) {
    lastCheckAgo(600);
    ScreenState* splash = SplashScreenState::getInstance();
    EXPECT_EQ(state()->getNextState(), splash);
    EXPECT_EQ(state()->getNextState(), state());
}

TEST_F(ConfigUpdateScreenStateTest, RefreshesOnlyOnceTheLastCheckIs300SecondsOld) {
    state()->getNextState();  // the skipped first return
    ScreenState* splash = SplashScreenState::getInstance();
    struct Case {
        time_t ago;
        bool refresh;
    };
    for (Case c : {Case{0, false}, Case{299, false}, Case{300, true}, Case{3600, true}}) {
        SCOPED_TRACE(c.ago);
        lastCheckAgo(c.ago);
        EXPECT_EQ(state()->getNextState(), c.refresh ? static_cast<ScreenState*>(state()) : splash);
    }
    // A new configuration check counts from the moment it was made, as at the library's load.
    setWallClockForTests([this] { return timeval{now_ - 10, 0}; });
    ConfigUpdate::resetForTests();
    EXPECT_EQ(state()->getNextState(), splash) << "made 10 s ago";
}

TEST_F(ConfigUpdateScreenStateTest, TheEntryScreenIsNeverRefreshed) {
    state()->getNextState();
    lastCheckAgo(3600);
    ScreenState::changeState(FirstScreenState::getInstance());
    EXPECT_EQ(state()->getNextState(), FirstScreenState::getInstance());
}

TEST_F(ConfigUpdateScreenStateTest, SkippingAndForcingTheNextReturn) {
    state()->getNextState();
    lastCheckAgo(600);
    ScreenState* splash = SplashScreenState::getInstance();

    state()->setShouldCheckUpdates(false);
    EXPECT_EQ(state()->getNextState(), splash) << "skipped once";
    EXPECT_EQ(state()->getNextState(), state());

    lastCheckAgo(20);
    state()->setShouldForceCheckUpdates(true);
    EXPECT_EQ(state()->getNextState(), state()) << "forced";
    EXPECT_EQ(state()->getNextState(), splash) << "the force is cleared";

    // Forced while the skip is armed: the skip stays for the following return.
    lastCheckAgo(600);
    state()->setShouldCheckUpdates(false);
    state()->setShouldForceCheckUpdates(true);
    EXPECT_EQ(state()->getNextState(), state());
    EXPECT_EQ(state()->getNextState(), splash);
}

}  // namespace
}  // namespace pool
