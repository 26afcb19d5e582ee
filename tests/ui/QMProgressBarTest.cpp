#include "ui/QMProgressBar.h"

#include <vector>

#include "UiFixture.h"
#include "engine/action/ActionInstant.h"
#include "engine/scene/Scale9Sprite.h"

namespace pool {
namespace {

using testing::addFrame;
using testing::sprite;

// A bar of 400 points at the maximum, from a 60 x 20 frame with caps of 10.
class QMProgressBarTest : public testing::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        addFrame("cmp_bar.png", 60, 20);
    }

    QMProgressBar* makeBar(int value, int maximum) {
        QMProgressBar* bar = QMProgressBar::create("cmp_bar.png", 10, value, maximum, 400);
        scene_->addChild(bar);
        return bar;
    }
    static float width(QMProgressBar* bar) { return bar->getBar()->getPreferredSize().width; }
    engine::CallFunc* callback() {
        return engine::CallFunc::create([this] { ++callbacks_; });
    }

    int callbacks_ = 0;
};

TEST_F(QMProgressBarTest, BuildsTheNinePatchFromTheFrame) {
    QMProgressBar* bar = makeBar(50, 100);
    engine::Scale9Sprite* sprite = bar->getBar();
    EXPECT_EQ(sprite->getCapInsets(), engine::Rect(10, 0, 40, 20));
    EXPECT_TRUE(sprite->isScale9Enabled());
    EXPECT_EQ(sprite->getAnchorPoint(), engine::Vec2(0, 0.5f));
    EXPECT_EQ(sprite->getPreferredSize(), engine::Size(200, 20));

    // -1 takes the frame's own width; a negative inset counts as none; a missing frame fails.
    QMProgressBar* natural = QMProgressBar::create("cmp_bar.png", -5, 1, 1, -1);
    ASSERT_NE(natural, nullptr);
    EXPECT_FLOAT_EQ(width(natural), 60);
    EXPECT_EQ(natural->getBar()->getCapInsets(), engine::Rect(0, 0, 60, 20));
    EXPECT_EQ(QMProgressBar::create("cmp_missing.png", 10, 100), nullptr);
}

TEST_F(QMProgressBarTest, ValuesBelowOneHideTheBarAndNeverRunTheCallback) {
    QMProgressBar* bar = makeBar(0, 100);
    EXPECT_FALSE(bar->getBar()->isVisible());
    EXPECT_FLOAT_EQ(width(bar), 20);

    bar->updateValue(0, 1.0f, 0, callback());
    steps(90);
    EXPECT_EQ(callbacks_, 0);
    EXPECT_FALSE(bar->getBar()->isVisible());

    // Duration 0: at once, without the callback. A tiny value keeps the two caps.
    bar->updateValue(1, 0, 0, callback());
    EXPECT_TRUE(bar->getBar()->isVisible());
    EXPECT_FLOAT_EQ(width(bar), 20);
    bar->increaseValue(24, 0, 0, callback());
    EXPECT_FLOAT_EQ(width(bar), 100);
    steps(5);
    EXPECT_EQ(callbacks_, 0);
}

TEST_F(QMProgressBarTest, AChangeTakesItsShareOfTheDurationAfterTheDelay) {
    QMProgressBar* bar = makeBar(20, 100);
    bar->updateValue(70, 2.0f, 0.5f, callback());  // half the bar: 1 s of the 2
    EXPECT_EQ(bar->getValue(), 70);

    step(0);
    steps(30);  // the delay
    EXPECT_NEAR(width(bar), 80, 1e-3f);
    steps(30);  // half of the resize
    EXPECT_NEAR(width(bar), 180, 1.0f);
    EXPECT_EQ(callbacks_, 0);
    steps(31);
    EXPECT_NEAR(width(bar), 280, 1e-3f);
    EXPECT_EQ(callbacks_, 1);
}

TEST_F(QMProgressBarTest, LapsFillTheRestThenGrowFromEmpty) {
    QMProgressBar* bar = makeBar(50, 100);
    bar->updateValueWithLaps(30, 100, 1.0f, 0, 1, callback());
    EXPECT_EQ(bar->getValue(), 30) << "stored at once";
    std::vector<float> widths;
    step(0);
    for (int i = 0; i < 60; ++i) {
        step(0.02f);
        widths.push_back(width(bar));
    }
    // 0.5 s to fill the rest of the lap, then from the caps to 30 % in 0.3 s.
    EXPECT_NEAR(widths[22], 384, 1.0f);
    EXPECT_NEAR(widths[26], 20 + 100 * 0.04f / 0.3f, 1.0f);
    EXPECT_NEAR(widths.back(), 120, 1e-3f);
    EXPECT_EQ(callbacks_, 1);
}

TEST_F(QMProgressBarTest, EachLapEndsWithAResetToEmpty) {
    QMProgressBar* bar = makeBar(30, 100);
    bar->updateValueWithLaps(10, 100, 0.1f, 0, 2, nullptr);
    int resets = 0;
    float previous = width(bar);
    step(0);
    for (int i = 0; i < 40; ++i) {
        step(0.007f);
        resets += width(bar) < previous;
        previous = width(bar);
    }
    EXPECT_EQ(resets, 2);
    EXPECT_NEAR(width(bar), 40, 1e-3f);

    // 0 laps change nothing, not even the stored value.
    bar->updateValueWithLaps(90, 100, 1.0f, 0, 0, callback());
    steps(70);
    EXPECT_EQ(bar->getValue(), 10);
    EXPECT_NEAR(width(bar), 40, 1e-3f);
    EXPECT_EQ(callbacks_, 0);
}

TEST_F(QMProgressBarTest, ABarWithoutMaximumShowsFull) {
    // create(frame, inset, width) has no maximum: any value counts as a full bar.
    QMProgressBar* bar = QMProgressBar::create("cmp_bar.png", 10, 400);
    scene_->addChild(bar);
    bar->updateValue(5, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(width(bar), 400);
    bar->updateValue(7, 0.4f, 0, callback());
    steps(30);
    EXPECT_FLOAT_EQ(width(bar), 400);
    EXPECT_EQ(callbacks_, 1);
}

}  // namespace
}  // namespace pool
