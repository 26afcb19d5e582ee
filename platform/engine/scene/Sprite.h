#pragma once

#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// A picture: a frame of a texture drawn as one quad. Content size = the frame's original
// (untrimmed) size; a trimmed frame is drawn at its offset inside it. Anchor (0.5, 0.5). The
// colour tints the pixels and the opacity scales their alpha. GUI thread only.
class Sprite : public Node {
  public:
    // A sprite without a picture (draws nothing; content size zero).
    static Sprite* create();
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // From the sprite-frame cache; null (with a log line) when no frame has that name.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    // Switches the picture and takes its original size as the content size.
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    Texture2D* getTexture() const;
    Rect getTextureRect() const;

    // Mirrors the picture inside the sprite's box (the box itself does not move).
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedY() const { return flippedY_; }

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    Sprite();

  private:
    SpriteFrame* frame_ = nullptr;  // retained
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
