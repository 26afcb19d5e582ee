#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Types.h"

namespace pool {

// A timed action that changes its node's content size to a target size. The start size is read
// when the action starts on its node, not when it is made, so that a resize queued behind a delay
// starts from the size the node has by then. The progress bar resizes its 9-patch with it. GUI
// thread, with the rest of the action system.
class ResizeTo : public engine::ActionInterval {
  public:
    // Autoreleased; null when the duration is refused (negative).
    static ResizeTo* create(float duration, const engine::Size& size);
    static ResizeTo* create(float duration, float width, float height);
    using engine::ActionInterval::initWithDuration;
    bool initWithDuration(float duration, float width, float height);
    bool initWithDuration(float duration, const engine::Size& size);

    ResizeTo* clone() const override;
    // None: a resize has no reverse (logged).
    ResizeTo* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

  protected:
    ResizeTo() = default;

  private:
    float targetWidth_ = 0, targetHeight_ = 0;
    float startWidth_ = 0, startHeight_ = 0;
    float deltaWidth_ = 0, deltaHeight_ = 0;
};

}  // namespace pool
