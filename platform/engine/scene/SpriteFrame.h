#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D;

// A rectangle of a texture that sprites show: a whole image or one picture of a sheet. rect is in
// texture pixels (origin top left); rotated means the picture lies turned 90° clockwise in the
// texture. originalSize is the untrimmed picture, offset the trimmed rectangle's centre relative
// to the original's centre (y up). GUI thread only.
class SpriteFrame : public Ref {
  public:
    // The whole rectangle untrimmed.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

    // Texture coordinates (0..1) of a point of the trimmed picture given in picture pixels from
    // its top-left corner, taking the rotation into account.
    Vec2 textureCoordinates(float x, float yDown) const;

    SpriteFrame* clone() const;

  private:
    SpriteFrame() = default;

    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
