/*
 * Changes a node's content size in a straight line over time. The factories store just the
 * duration and the target size; startWithTarget then reads the node's size and works out the
 * differences, and update scales these by the progress it is given. It must therefore run before
 * the first update.
 */
#include "core/ResizeTo.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace pool {

ResizeTo* ResizeTo::create(float duration, const engine::Size& size) {
    return create(duration, size.width, size.height);
}

ResizeTo* ResizeTo::create(float duration, float width, float height) {
    auto* action = new ResizeTo();
    if (!action->initWithDuration(duration, width, height)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ResizeTo::initWithDuration(float duration, float width, float height) {
    if (!initWithDuration(duration))
        return false;
    targetWidth_ = width;
    targetHeight_ = height;
    return true;
}

bool ResizeTo::initWithDuration(float duration, const engine::Size& size) {
    return initWithDuration(duration, size.width, size.height);
}

ResizeTo* ResizeTo::clone() const {
    // Copies the duration and target but no start size: the clone measures its own node when it
    // starts.
    return create(getDuration(), targetWidth_, targetHeight_);
}

ResizeTo* ResizeTo::reverse() const {
    engine::log("ResizeTo has no reverse");
    return nullptr;
}

void ResizeTo::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    const engine::Size& start = target->getContentSize();
    startWidth_ = start.width;
    startHeight_ = start.height;
    // From width 100 to target 250 the delta is 150, so update(0.5) sets 175. Shrinking gives a
    // negative delta.
    deltaWidth_ = targetWidth_ - startWidth_;
    deltaHeight_ = targetHeight_ - startHeight_;
}

void ResizeTo::update(float t) {
    if (target_)
        target_->setContentSize(engine::Size(startWidth_ + deltaWidth_ * t, startHeight_ + deltaHeight_ * t));
}

}  // namespace pool
