/*
 * Drives the network-loss state through a fake connection flag, raised events and simulated
 * seconds, and checks which state and view are current afterwards. A loss moves from the running
 * screen to NetworkDownScreenState, which remembers where it came from; regaining the connection,
 * reconnect() or hide() then leads back out. The tests cover a short loss, one that outlasts three
 * seconds, the choice of return state and a loss on a connection screen. The state under test is a
 * shared instance, so its remembered previous state lasts between steps.
 */
#include <gtest/gtest.h>

#include "core/NotificationQueue.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "model/Player.h"
#include "screens/StartScreenFixture.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "screens/start/NetworkDownScreenState.h"
#include "screens/start/ServerDownScreenState.h"
#include "screens/start/SplashScreenState.h"

namespace pool {
namespace {

class NetworkDownScreenStateTest : public testing::StartScreenFixture {
  protected:
    // A game screen with its own view, the controller to come back to.
    class GameState : public ScreenState {
      public:
        // Builds a new view on each call and counts it, so a return to this state shows up as a
        // higher count.
        ScreenState* show() override {
            ++shows;
            BasicScreen::create("game")->showAsScene();
            return this;
        }
        int shows = 0;
    };

    void SetUp() override {
        StartScreenFixture::SetUp();
        addText("msg_loading", "en", "Loading...");
        addText("msg_network_reconnect", "en", "Looking...");
        // This switch is static, so it is set for each test instead of relying on what an earlier
        // one left.
        ScreenState::setShouldListentoNetworkChange(true);
    }

    void TearDown() override {
        game_->release();
        StartScreenFixture::TearDown();
    }

    // One event name serves both directions, so the flag is changed before the event is raised.
    void loseConnection() {
        setConnected(false);
        raise("network_status_changed");
    }
    // Also flushes the notification queue, so the resulting state can be checked right after the
    // call.
    void regainConnection() {
        setConnected(true);
        raise("network_status_changed");
        NotificationQueue::postAll();
    }

    static NetworkDownScreenState* networkDown() { return NetworkDownScreenState::getInstance(); }

    GameState* game_ = new GameState();
};

TEST_F(NetworkDownScreenStateTest, BackWithinThreeSecondsTheMessageViewIsNeverShown) {
    ScreenState::changeState(game_);
    BasicScreen* gameView = view();
    loseConnection();
    EXPECT_EQ(state(), networkDown());
    EXPECT_EQ(view(), gameView) << "the old screen stays under the dialog";
    EXPECT_EQ(lastDialog().text, "Loading...");
    EXPECT_EQ(lastDialog().kind, BasicScreen::WAIT_DIALOG);

    seconds(1.0f);
    regainConnection();
    EXPECT_EQ(state(), game_);
    // One show from changeState() and one from the return.
    EXPECT_EQ(game_->shows, 2);
    EXPECT_EQ(networkDown()->getPreviousState(), nullptr) << "cleared after use";
}

TEST_F(NetworkDownScreenStateTest, AfterThreeSecondsTheDisconnectedViewReplacesTheOldScreen) {
    ScreenState::changeState(game_);
    loseConnection();
    seconds(2.9f);
    EXPECT_NE(ScreenState::getCurrentScreenName(), "disconnected");
    // 2.9 + 0.2 = 3.1 seconds, just past the limit.
    seconds(0.2f);
    ASSERT_TRUE(untilScreen("disconnected"));
    EXPECT_TRUE(view()->isEnabled());

    // Still offline: a short wait of 1, 2 or 3 whole seconds, and the screen stays.
    EXPECT_EQ(networkDown()->reconnect(), networkDown());
    EXPECT_EQ(lastDialog().text, "Looking...");
    ASSERT_NE(view()->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
    // Outlasts the longest possible wait of 3 seconds, so the check holds whichever length was
    // picked.
    seconds(3.1f);
    EXPECT_EQ(view()->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "disconnected");

    setConnected(true);
    // No event is raised here: reconnect() itself finds the connection and returns the stored
    // state.
    EXPECT_EQ(networkDown()->reconnect(), game_);
    EXPECT_EQ(state(), game_);
}

TEST_F(NetworkDownScreenStateTest, WhereTheReturnLeads) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<ScreenState*()> expected;
    };
    const std::vector<Case> cases = {
        {"no previous state: the whole start-up", [] {}, [] { return SplashScreenState::getInstance(); }},
        {"the main menu: through the report step",
         [] { networkDown()->storeCurrentStateAsPreviousState(MainScreenState::getInstance()); },
         [] { return ReportScreenState::getInstance(); }},
        {"in the live queue: the forced refresh",
         [this] {
             networkDown()->storeCurrentStateAsPreviousState(game_);
             Player::setIsQueuedForLiveMatch(true);
         },
         [] { return ConfigUpdateScreenState::getInstance(); }},
        {"any other screen: back to it",
         [this] { networkDown()->storeCurrentStateAsPreviousState(game_); }, [this] { return game_; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenState::changeState(networkDown());
        // Runs after the change to networkDown(), so hide() finds what the case has stored.
        c.arrange();
        EXPECT_EQ(networkDown()->hide(), c.expected());
        EXPECT_EQ(state(), c.expected());
        // The flag is static; left set, it would send the next case to the refresh instead of
        // game_.
        Player::setIsQueuedForLiveMatch(false);
    }
    EXPECT_TRUE(ConfigUpdateScreenState::getInstance()->getShouldForceCheckUpdates())
        << "the next return from the background refreshes too";
}

TEST_F(NetworkDownScreenStateTest, LostOnAConnectionScreenTheStaleReturnIsForgotten) {
    ScreenState::changeState(game_);
    loseConnection();
    regainConnection();
    ASSERT_EQ(state(), game_);

    networkDown()->storeCurrentStateAsPreviousState(game_);  // as if an older loss had stored it
    raise("server_maintenance");
    ASSERT_EQ(state(), ServerDownScreenState::getInstance());
    loseConnection();
    // The loss came on ServerDownScreenState, so game_ is dropped and the return falls back to the
    // splash screen.
    EXPECT_EQ(networkDown()->getPreviousState(), nullptr);
    regainConnection();
    EXPECT_EQ(state(), SplashScreenState::getInstance());
}

}  // namespace
}  // namespace pool
