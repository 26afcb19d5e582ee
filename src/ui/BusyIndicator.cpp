#include "ui/BusyIndicator.h"

#include <cmath>

#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/DrawNode.h"

namespace pool {

namespace {

constexpr int START_TAG = 7301;
constexpr int SPIN_TAG = 7302;
// Layout objects added beside it take local z-orders in the hundreds.
constexpr int RING_Z = 100000;

}  // namespace

BusyIndicator* BusyIndicator::create(float radius, const engine::Color4B& colour) {
    auto* indicator = new BusyIndicator();
    indicator->autorelease();
    return indicator->init(radius, colour) ? indicator : nullptr;
}

bool BusyIndicator::init(float radius, const engine::Color4B& colour) {
    ring_ = engine::DrawNode::create();
    if (!ring_)
        return false;
    // The dots fade round the ring, so that its turning reads as a direction.
    const float dot = radius * 0.22f;
    for (int i = 0; i < DOTS; ++i) {
        const float angle = static_cast<float>(i) * 6.2831853f / DOTS;
        engine::Color4B c = colour;
        c.a = static_cast<uint8_t>(colour.a * (0.25f + 0.75f * static_cast<float>(DOTS - i) / DOTS));
        ring_->drawSolidCircle(engine::Vec2(std::sin(angle), std::cos(angle)) * (radius - dot), dot, 0, 24, c);
    }
    setContentSize(engine::Size(2 * radius, 2 * radius));
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    ring_->setPosition(radius, radius);
    // Over whatever is added beside it (a panel, a text).
    addChild(ring_, RING_Z);
    setVisible(false);
    return true;
}

engine::Node* BusyIndicator::getRing() const {
    return ring_;
}

void BusyIndicator::start() {
    busy_ = true;
    stopAllActions();
    ring_->stopAllActions();
    setVisible(false);
    auto* show = engine::Sequence::create({engine::DelayTime::create(SHOW_DELAY), engine::CallFunc::create([this] {
                                               setVisible(true);
                                           })});
    show->setTag(START_TAG);
    runAction(show);
    // Whole steps of the ring, one dot at a time.
    auto* spin = engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(STEP),
         engine::CallFunc::create([this] { ring_->setRotation(std::fmod(ring_->getRotation() + 360.0f / DOTS, 360.0f)); })}));
    spin->setTag(SPIN_TAG);
    ring_->runAction(spin);
}

void BusyIndicator::stop() {
    busy_ = false;
    stopAllActions();
    ring_->stopAllActions();
    setVisible(false);
}

}  // namespace pool
