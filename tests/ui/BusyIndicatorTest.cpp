// The ring that shows a wait: nothing for a quick answer, shown and turning before half a second
// has passed, hidden at once when the wait ends.
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "ui/BusyIndicator.h"

namespace pool {
namespace {

class BusyIndicatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        engine::Director::getInstance()->stepFrame(0);
        indicator_ = BusyIndicator::create(12, engine::Color4B(255, 255, 255, 255));
        ASSERT_NE(indicator_, nullptr);
        scene_->addChild(indicator_);
    }
    static void advance(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) engine::Director::getInstance()->stepFrame(1.0f / 60);
    }
    engine::Scene* scene_ = nullptr;
    BusyIndicator* indicator_ = nullptr;
};

TEST_F(BusyIndicatorTest, ShowsWithinHalfASecondTurnsAndHidesWhenTheWaitEnds) {
    EXPECT_FALSE(indicator_->isVisible()) << "no wait yet";
    indicator_->start();
    advance(0.2f);
    EXPECT_FALSE(indicator_->isVisible()) << "a quick answer shows nothing";
    advance(0.3f);
    EXPECT_TRUE(indicator_->isVisible()) << "half a second into the wait";
    const float before = indicator_->getRing()->getRotation();
    advance(0.25f);
    EXPECT_NE(indicator_->getRing()->getRotation(), before) << "it turns";
    indicator_->stop();
    EXPECT_FALSE(indicator_->isVisible());
    EXPECT_FALSE(indicator_->isBusy());
    advance(1.0f);
    EXPECT_FALSE(indicator_->isVisible()) << "a stopped wait stays hidden";
    // A wait that ends before the delay never shows.
    indicator_->start();
    advance(0.1f);
    indicator_->stop();
    advance(1.0f);
    EXPECT_FALSE(indicator_->isVisible());
}

}  // namespace
}  // namespace pool
