/*
 * Walks the update-required state through its whole life on one screen: a pushed event replaces
 * the splash the fixture left settled, a button goes through the state's execute, and the back key
 * comes last because it ends the director.
 */
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/MenuItem.h"
#include "java/JavaRegistry.h"
#include "screens/StartScreenFixture.h"
#include "screens/start/UpdateRequiredScreenState.h"

namespace pool {
namespace {

using UpdateRequiredScreenStateTest = testing::StartScreenFixture;

TEST_F(UpdateRequiredScreenStateTest, ReplacesTheSplashOpensTheStoreAndTheBackKeyEnds) {
    raise("update_required");
    EXPECT_EQ(state(), UpdateRequiredScreenState::getInstance());
    BasicScreen* shown = view();
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "update");
    ASSERT_TRUE(untilDisplayed());

    // Compared by pointer, so a second view built for the repeated event would fail even if it
    // looked the same.
    raise("update_required");
    EXPECT_EQ(view(), shown) << "raised again: nothing changes";
    EXPECT_TRUE(shown->isEnabled());

    java::JavaRegistry::getInstance().setRecording(true);
    java::registerValue(java::classPath("QMActivity"), "showAppStore", "()V", java::JValue());
    // The item gets a name and nothing else, so the name is all that execute has to choose its
    // action by.
    engine::MenuItem* button = engine::MenuItem::create();
    button->setName("btn_framed_blue");
    EXPECT_EQ(state()->execute(button), state());
    EXPECT_EQ(java::JavaRegistry::getInstance().callsTo("showAppStore").size(), 1u);

    engine::Director::getInstance()->stepFrame(FRAME);
    engine::EventKeyboard back(engine::EventKeyboard::KeyCode::KEY_BACK, false);
    engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
    EXPECT_TRUE(engine::Director::getInstance()->isEnding());
}

}  // namespace
}  // namespace pool
