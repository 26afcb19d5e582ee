#include <gtest/gtest.h>

#include "core/NotificationQueue.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/NetworkDownScreenState.h"
#include "screens/start/SplashScreenState.h"

namespace pool {
namespace {

class NetworkDownScreenStateTest : public testing::StartScreenFixture {
  protected:
    // A game screen with its own view, the controller to come back to.
    class GameState : public ScreenState {
      public:
        ScreenState* show() override {
            ++shows;
            BasicScreen::create("game")->showAsScene();
            return this;
        }
        int shows = 0;
    };

    void TearDown() override {
        game_->release();
        StartScreenFixture::TearDown();
    }

    static NetworkDownScreenState* networkDown() { return NetworkDownScreenState::getInstance(); }

    GameState* game_ = new GameState();
};

TEST_F(NetworkDownScreenStateTest, WaitsOverTheOldScreenAndGoesBackWhenReconnected) {
    addText("msg_loading", "en", "Loading...");
    ScreenState::setShouldListentoNetworkChange(true);
    ScreenState::changeState(game_);
    BasicScreen* gameView = BasicScreen::getCurrentScreen();
    setConnected(false);

    raise("network_status_changed");
    EXPECT_EQ(ScreenState::getCurrentState(), networkDown());
    EXPECT_EQ(BasicScreen::getCurrentScreen(), gameView) << "the old screen stays under the dialog";
    EXPECT_EQ(lastDialog().text, "Loading...");
    EXPECT_EQ(lastDialog().kind, BasicScreen::WAIT_DIALOG);

    setConnected(true);
    raise("network_status_changed");
    EXPECT_EQ(ScreenState::getCurrentState(), networkDown()) << "\"reconnected\" waits for the next frame";
    NotificationQueue::postAll();
    EXPECT_EQ(ScreenState::getCurrentState(), game_);
    EXPECT_EQ(game_->shows, 2);
    EXPECT_EQ(networkDown()->getPreviousState(), game_) << "kept after use";
}

TEST_F(NetworkDownScreenStateTest, WithoutAPreviousControllerTheWholeStartUpRunsAgain) {
    ScreenState::changeState(networkDown());
    ASSERT_EQ(networkDown()->getPreviousState(), nullptr);
    NotificationQueue::pushEvent(ScreenState::RECONNECTED, nullptr, true);
    EXPECT_EQ(ScreenState::getCurrentState(), SplashScreenState::getInstance());
}

}  // namespace
}  // namespace pool
