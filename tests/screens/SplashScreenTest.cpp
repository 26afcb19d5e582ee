// The splash view's loading bar.
#include <gtest/gtest.h>

#include "screens/start/SplashScreen.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

using SplashScreenTest = testing::ViewFixture;

TEST_F(SplashScreenTest, TheBarFillsBySharesOfItsBackgroundAndNeverShrinksOrOverflows) {
    sheet("splash_screen", {"cmp_loading_bg_bar.png", "cmp_loading_bar.png", "cmp_company_logo.png"});
    layout("splash_screen", {{"cmp_loading_bg_bar", "{640,240}"},
                             {"cmp_loading_bar", "{240,240}"},
                             {"cmp_company_logo", "{640,70}"}});
    SplashScreen* view = SplashScreen::create();
    view->retain();
    // Before its content is built the bar is not there and the limit is 0: nothing to divide.
    view->updateProgress(1);

    view->init();
    for (int frame = 0; frame < 100 && view->getPendingSheets() > 0; ++frame) step();
    ASSERT_EQ(view->getPendingSheets(), 0);
    engine::Node* bar = view->getObject(SplashScreen::LOADING_BAR);
    engine::Node* background = view->getObject(SplashScreen::LOADING_BACKGROUND);
    ASSERT_TRUE(bar && background);
    EXPECT_EQ(view->getProgressLimit(), 1);
    EXPECT_EQ(bar->getScaleX(), 0);
    EXPECT_NE(view->getObject(SplashScreen::COMPANY_LOGO), nullptr);
    const float full = background->getContentSize().width / bar->getContentSize().width;

    view->updateProgressLimit(3);
    view->updateProgress(1);
    EXPECT_FLOAT_EQ(bar->getScaleX(), full / 4);
    view->updateProgressLimit(2);  // more steps: the share falls, the bar stays
    EXPECT_FLOAT_EQ(bar->getScaleX(), full / 4);
    view->updateProgress(5);
    EXPECT_FLOAT_EQ(bar->getScaleX(), full);
    view->updateProgress(3);  // stray completions past the last step
    EXPECT_FLOAT_EQ(bar->getScaleX(), full);
    view->release();
}

}  // namespace
}  // namespace pool
