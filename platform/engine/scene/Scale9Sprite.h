#pragma once

#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;

// A stretchable picture (9-patch): the cap insets cut the frame into a 3×3 grid; at any preferred
// size the corners keep their size, the edges stretch along one axis and the centre along both.
// When the preferred size is smaller than the two caps together, the caps shrink in proportion.
// Insets are a rectangle in frame pixels from the top-left corner (the centre cell); unset (zero)
// insets stand for thirds of the frame. With 9-slicing off the frame is stretched as a whole.
// Content size = the preferred size (the frame's size at creation). Anchor (0.5, 0.5).
// GUI thread only.
class Scale9Sprite : public Node {
  public:
    static Scale9Sprite* create();
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    // Null (with a log line) when no frame has that name.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName,
                                                   const Rect& capInsets = Rect::ZERO);
    ~Scale9Sprite() override;

    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    // The frame's untrimmed size.
    Size getOriginalSize() const;

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The insets in use: the given ones, or the thirds when none are set.
    Rect getEffectiveCapInsets() const;
    void setScale9Enabled(bool enabled) { scale9Enabled_ = enabled; }
    bool isScale9Enabled() const { return scale9Enabled_; }

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    Scale9Sprite();

  private:
    SpriteFrame* frame_ = nullptr;  // retained
    Rect capInsets_;
    bool scale9Enabled_ = true;
};

}  // namespace engine
