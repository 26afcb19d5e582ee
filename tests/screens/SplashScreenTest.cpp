// The splash controller's view: the splash layout under the waiting dialog.
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "screens/start/SplashScreen.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

using SplashScreenTest = testing::ViewFixture;

TEST_F(SplashScreenTest, ShowsTheWaitingDialogOverTheSplashLayout) {
    sheet("common_components", {"cmp_splash_logo.png", "ball_large_gloss.png"});
    sheet("nine_patch", {"pa9_dialog_bg.png"});
    sheet("bg_wallpaper", {"bg_wallpaper.png"});
    SplashScreen* view = SplashScreen::create();
    view->showAsScene();
    step();

    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getChildByTag(BasicScreen::VIEW_TAG), view);
    EXPECT_EQ(view->getScreenName(), "splash_screen");
    EXPECT_NE(view->getObject("cmp_splash_logo"), nullptr);
    engine::Node* dialog = view->getChildByTag(BasicScreen::DIALOG_TAG);
    ASSERT_NE(dialog, nullptr);
    step();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_NE(view->getChildByTag(BasicScreen::DIMMER_TAG), nullptr);
    EXPECT_TRUE(view->getChildByTag(BasicScreen::DIMMER_TAG)->isVisible());
    EXPECT_FALSE(view->isEnabled()) << "nothing to press while the game starts";
}

}  // namespace
}  // namespace pool
