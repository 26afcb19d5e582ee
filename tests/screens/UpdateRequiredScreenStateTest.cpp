#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/UpdateRequiredScreenState.h"

namespace pool {
namespace {

using UpdateRequiredScreenStateTest = testing::StartScreenFixture;

TEST_F(UpdateRequiredScreenStateTest, ReplacesTheSplashAndStaysWhenRaisedAgain) {
    raise("update_required");
    EXPECT_EQ(ScreenState::getCurrentState(), UpdateRequiredScreenState::getInstance());
    BasicScreen* view = BasicScreen::getCurrentScreen();
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "update");

    raise("update_required");
    EXPECT_EQ(BasicScreen::getCurrentScreen(), view);
    EXPECT_TRUE(view->isEnabled());

    // The back key ends the application once the view is in the running scene.
    engine::Director::getInstance()->stepFrame(1.0f / 28);
    engine::EventKeyboard back(engine::EventKeyboard::KeyCode::KEY_BACK, false);
    engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
    EXPECT_TRUE(engine::Director::getInstance()->isEnding());
}

}  // namespace
}  // namespace pool
