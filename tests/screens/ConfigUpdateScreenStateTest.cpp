/*
 * Checks when a return to the game passes through the configuration refresh, and where the refresh
 * leads once it has its answer. The first group calls getNextState directly with a pinned clock
 * and a chosen age for the last check. The second changes to the refresh state and steps frames
 * against a scripted peer until it moves on. getNextState uses up one-shot flags, so the order and
 * number of calls are part of each test.
 */
#include <gtest/gtest.h>

#include "model/ConfigUpdate.h"
#include "model/WallClock.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "screens/start/FirstScreenState.h"
#include "screens/start/SplashScreenState.h"
#include "engine/event/NotificationCenter.h"
#include "model/PackageHelper.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/play/StartLiveMatchScreenState.h"

namespace pool {
namespace {

class ConfigUpdateScreenStateTest : public testing::StartScreenFixture {
  protected:
    void SetUp() override {
        StartScreenFixture::SetUp();
        // lastCheckAgo counts back from now_, so the simulated clock has to stand at the same
        // second for an age of 300 to mean 300.
        now.tv_sec = now_;
    }

    static ConfigUpdateScreenState* state() { return ConfigUpdateScreenState::getInstance(); }

    // The check is stamped one microsecond short of the next full second. An age of 300 by whole
    // seconds can then be as little as 299.000001 s by the full time, and the 300 case still
    // expects a refresh, so whole seconds are what counts.
    void lastCheckAgo(time_t seconds) {
        ConfigUpdate::getInstance()->setLastCheckConfigUpdateTime(timeval{now_ - seconds, 999999});
    }

    time_t now_ = 1700000000;
};

class ConfigUpdateRefreshTest : public ConfigUpdateScreenStateTest {
  protected:
    void SetUp() override {
        ConfigUpdateScreenStateTest::SetUp();
        // Gives the wait dialog a known text, which the first refresh test compares with what is
        // shown.
        addText("msg_loading_game_config", "en", "Loading the game...");
        // The main menu view asks for the last season's result.
        peer->script("GET", "/conference/previous_result", testing::TestPeer::Reply{200, "{}"});
        // The report step refreshes the match list.
        peer->script("GET", "/matches", testing::TestPeer::Reply{200, "{}"});
        ServerRequest::setCurrentUserForTests(7);
    }

    // Changes to the refresh and waits until its view is displayed and has sent the configuration
    // request (the view before it may have no sheets pending either; the answer routes no sooner
    // than the next frame).
    void refresh() {
        // Counted beforehand so that a configuration request made earlier cannot satisfy the wait
        // below.
        const size_t asked = peer->count("/config_updates_all");
        ScreenState::changeState(refresher());
        // Shown at once: once the request is out its answer may already have routed on.
        ASSERT_EQ(ScreenState::getCurrentScreenName(), "main_menu");
        // A failing ASSERT here leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(until([&] { return peer->count("/config_updates_all") > asked; }));
    }

    static ConfigUpdateScreenState* refresher() { return ConfigUpdateScreenState::getInstance(); }
    // The report step, or the main menu it leads into at once.
    static bool throughTheReport() {
        ScreenState* current = ScreenState::getCurrentState();
        return current == ReportScreenState::getInstance() || current == MainScreenState::getInstance();
    }
};

// An age of 600 s is well past the limit of 300, so the splash state in the first answer can come
// only from the skip. That call uses the skip up, and the second gives the refresh.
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
    // 299 and 300 are the two sides of the limit. The age is set anew in each round, so no case
    // depends on the answer before it.
    for (Case c : {Case{0, false}, Case{299, false}, Case{300, true}, Case{3600, true}}) {
        SCOPED_TRACE(c.ago);
        lastCheckAgo(c.ago);
        EXPECT_EQ(state()->getNextState(), c.refresh ? static_cast<ScreenState*>(state()) : splash);
    }
    // A new configuration check counts from the moment it was made, as at the library's load.
    now.tv_sec = now_ - 10;
    // The new object is made while the clock stands 10 s back, then the clock returns to now_. Its
    // age is 10 s and no refresh is due; with a zero time as its last check it would count as ages
    // old and refresh at once.
    ConfigUpdate::resetForTests();
    now.tv_sec = now_;
    EXPECT_EQ(state()->getNextState(), splash) << "made 10 s ago";
}

TEST_F(ConfigUpdateScreenStateTest, TheEntryScreenIsNeverRefreshed) {
    // Uses up the skip first, so that with a check 3600 s old only the entry screen itself can
    // account for the missing refresh.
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

    // 20 s is far below the limit, so the refresh in the next answer is due to the force alone,
    // and the answer after it falls back to the age rule.
    lastCheckAgo(20);
    state()->setShouldForceCheckUpdates(true);
    EXPECT_EQ(state()->getNextState(), state()) << "forced";
    EXPECT_EQ(state()->getNextState(), splash) << "the force is cleared";

    // Forced while the skip is armed: the skip stays for the following return.
    lastCheckAgo(600);
    state()->setShouldCheckUpdates(false);
    state()->setShouldForceCheckUpdates(true);
    // The force wins and leaves the skip alone. The check is still 600 s old, so the splash state
    // in the second answer shows that the skip was kept until then.
    EXPECT_EQ(state()->getNextState(), state());
    EXPECT_EQ(state()->getNextState(), splash);
}

}  // namespace
}  // namespace pool

namespace pool {
namespace {

TEST_F(ConfigUpdateRefreshTest, ShowsTheMainMenuUnderTheWaitAndGoesBackThroughTheReport) {
    const size_t asked = peer->count("/config_updates_all");
    refresh();
    EXPECT_EQ(lastDialog().text, "Loading the game...");
    EXPECT_EQ(lastDialog().kind, BasicScreen::WAIT_DIALOG);
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() != refresher(); }));
    EXPECT_TRUE(throughTheReport());
    // One more than before the refresh: routing on through the report does not ask for the
    // configuration again.
    EXPECT_EQ(peer->count("/config_updates_all"), asked + 1);
}

// The configuration answer is held back while a package delivery is reported, so the order of the
// two is fixed by the test and not by timing.
TEST_F(ConfigUpdateRefreshTest, APackageDeliveredFirstNeitherRoutesEarlyNorHidesTheLiveMatch) {
    peer->script("GET", "/config_updates_all",
                 testing::TestPeer::Reply{200, R"({"lmid":12})", "application/json", true});
    peer->script("GET", "/current_live_match", testing::TestPeer::Reply{200, "{}"});
    peer->script("GET", "/matches/12", testing::TestPeer::Reply{200, "{}"});
    refresh();
    // One step left is the unanswered configuration; the reports below are raised only from this
    // point, so that they cannot mix with the store check.
    ASSERT_TRUE(until([] { return refresher()->getStepsRemaining() == 1; })) << "the store check ended";
    raise(ConfigUpdate::INCREMENT_STEPS);
    engine::NotificationCenter::getInstance()->postNotification(PackageHelper::PACKAGE_PURCHASE_SUCCESS, nullptr);
    raise(ConfigUpdate::HAS_UPDATED, reinterpret_cast<void*>(intptr_t(1)));
    // Gives a premature change of state 100 ms of frames in which to show itself.
    testing::TestPeer::stepFor(std::chrono::milliseconds(100), FRAME);
    EXPECT_EQ(ScreenState::getCurrentState(), refresher()) << "the configuration has not answered yet";

    peer->releaseHeld();
    // The id 12 from the held answer's "lmid" is the match that is asked for, so the package's
    // report has not displaced it.
    ASSERT_TRUE(until([this] { return peer->count("/matches/12") == 1; })) << "the live match is resumed";
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() != refresher(); }));
    EXPECT_TRUE(throughTheReport()) << "no current match after the fetch";
    EXPECT_EQ(peer->count("/current_live_match"), 1u) << "routed once";
}

TEST_F(ConfigUpdateRefreshTest, AQueuedPlayerGoesBackToTheLiveQueue) {
    // The answer has both a match id and the queue flag, and the flag decides: the player lands in
    // the live queue and not in the report step.
    peer->script("GET", "/config_updates_all", testing::TestPeer::Reply{200, R"({"lmid":1,"iq":true})"});
    refresh();
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() != refresher(); }));
    EXPECT_EQ(ScreenState::getCurrentState(), StartLiveMatchScreenState::getInstance());
}

}  // namespace
}  // namespace pool
