/*
 * Draws a value as the width of a stretched 9-patch, set at once or through resize actions run on
 * the bar sprite. init fixes the full width and the caps, and the update methods turn value and
 * maximum into a target width through widthFor. The stored value and maximum change as soon as an
 * update is called, so during an animation they are already ahead of what is drawn.
 */
#include "ui/QMProgressBar.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/ResizeTo.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Scale9Sprite.h"

namespace pool {

namespace {
const int NATURAL_WIDTH = -1;
}

QMProgressBar* QMProgressBar::create(const std::string& frameName, int inset, int width) {
    // Value and maximum start at 0, so the bar is hidden until its first update.
    return create(frameName, inset, 0, 0, width);
}

QMProgressBar* QMProgressBar::create(const std::string& frameName, int inset, int value, int maximum,
                                     int width) {
    auto* bar = new QMProgressBar();
    if (!bar->init(frameName, inset, value, maximum, width)) {
        bar->release();
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool QMProgressBar::init(const std::string& frameName, int inset, int value, int maximum, int width) {
    if (bar_)
        return false;
    bar_ = engine::Scale9Sprite::createWithSpriteFrameName(frameName);
    if (!bar_)
        return false;
    const engine::Size natural = bar_->getOriginalSize();
    inset_ = std::max(inset, 0);
    fullWidth_ = width == NATURAL_WIDTH ? static_cast<int>(natural.width) : width;
    // The stretchable middle is what the two caps leave over: a frame 40 wide with an inset of 12
    // has a middle of 16 starting at 12.
    bar_->setCapInsets(engine::Rect(static_cast<float>(inset_), 0,
                                    natural.width - 2.0f * static_cast<float>(inset_), natural.height));
    bar_->setScale9Enabled(true);
    bar_->setAnchorPoint(engine::Vec2(0, 0.5f));
    addChild(bar_);
    // Needs bar_, inset_ and fullWidth_ in place. With a duration of 0 it sizes the bar without an
    // action.
    updateValue(value, maximum, 0, 0, nullptr);
    return true;
}

float QMProgressBar::fractionOf(float part, float whole) const {
    // Without a maximum there is no share to take: any change is a whole one.
    return whole > 0 ? part / whole : 1.0f;
}

float QMProgressBar::widthFor(int value, int maximum) const {
    // The bar is never narrower than its two caps. With a full width of 200 and an inset of 12, 50
    // of 100 gives 100, while 5 of 100 would give 10 and is raised to 24. There is no upper limit:
    // 150 of 100 gives 300.
    return std::max(
        fractionOf(static_cast<float>(value), static_cast<float>(maximum)) * static_cast<float>(fullWidth_),
        2.0f * static_cast<float>(inset_));
}

void QMProgressBar::updateValue(int value, int maximum, float duration, float delay,
                                engine::CallFunc* callback) {
    // Kept before value_ is overwritten, because the animation time depends on the distance from
    // the old value.
    const int previous = value_;
    maximum_ = maximum;
    value_ = value;
    const float height = bar_->getOriginalSize().height;
    if (value < 1) {
        bar_->setPreferredSize(engine::Size(2.0f * static_cast<float>(inset_), height));
        bar_->setVisible(false);
        return;
    }

    bar_->setVisible(true);
    const engine::Size target(widthFor(value, maximum), height);
    if (duration > 0) {
        // Going from 20 to 50 of 100 with a duration of 2 takes 0.3 of it, 0.6 seconds. The
        // absolute value gives a falling bar a positive time too.
        const float share =
            fractionOf(static_cast<float>(std::abs(value - previous)), static_cast<float>(maximum));
        bar_->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                 ResizeTo::create(share * duration, target), callback));
    } else {
        bar_->setPreferredSize(target);
    }
}

void QMProgressBar::updateValue(int value, float duration, float delay, engine::CallFunc* callback) {
    updateValue(value, maximum_, duration, delay, callback);
}

void QMProgressBar::increaseValue(int delta, float duration, float delay, engine::CallFunc* callback) {
    updateValue(value_ + delta, maximum_, duration, delay, callback);
}

void QMProgressBar::updateValueWithLaps(int value, int maximum, float duration, float delay, int laps,
                                        engine::CallFunc* callback) {
    if (laps < 1)
        return;
    bar_->setVisible(true);
    const float height = bar_->getOriginalSize().height;
    const engine::Size finalSize(widthFor(value, maximum), height);
    const engine::Size emptySize(2.0f * static_cast<float>(inset_), height);
    const engine::Size fullSize(static_cast<float>(fullWidth_), height);

    // A bar already past its maximum fills the rest of the lap at once.
    const float restOfLap =
        std::max(0.0f, fractionOf(static_cast<float>(maximum_ - value_), static_cast<float>(maximum_)));
    // Going from 80 of 100 to 30 of 150 with 2 laps and a duration of 1 takes 0.2 to fill up, 1
    // for the full lap and 0.2 to reach 30, so 1.4 seconds after the delay. The jumps back to
    // empty take no time.
    std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(delay),
                                                 ResizeTo::create(restOfLap * duration, fullSize)};
    for (int lap = 1; lap < laps; ++lap) {
        steps.push_back(ResizeTo::create(0, emptySize));
        steps.push_back(ResizeTo::create(duration, fullSize));
    }
    steps.push_back(ResizeTo::create(0, emptySize));
    steps.push_back(ResizeTo::create(
        std::max(0.0f, fractionOf(static_cast<float>(value), static_cast<float>(maximum))) * duration,
        finalSize));
    steps.push_back(callback);
    bar_->runAction(engine::Sequence::create(steps));

    // Stored after the steps are built, since the rest of the first lap is worked out from the old
    // value and maximum.
    maximum_ = maximum;
    value_ = value;
}

}  // namespace pool
