/*
 * Builds reference-counted frames over a shared texture and turns points of a picture into texture
 * coordinates; the short factory and clone both go through the full createWithTexture.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/scene/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    // The frame keeps its own reference, given back in the destructor, while the frame itself is
    // autoreleased: a caller that wants to keep it must retain it.
    if (texture)
        texture->retain();
    frame->texture_ = texture;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (texture_)
        texture_->release();
}

SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(texture_, rect_, rotated_, offset_, originalSize_);
}

// rect_.size stays in unrotated picture terms. With origin (100, 50), size 40x20, rotated, in a
// 200x100 texture, (0, 0) maps to pixel (120, 50), giving (0.6, 0.5).
Vec2 SpriteFrame::textureCoordinates(float x, float yDown) const {
    float width = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 0;
    float height = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 0;
    if (width <= 0 || height <= 0)
        return Vec2::ZERO;
    // A rotated picture lies turned 90° clockwise: its top edge runs down the atlas region's
    // right side, its left edge along the region's top.
    float atlasX = rotated_ ? rect_.origin.x + (rect_.size.height - yDown) : rect_.origin.x + x;
    float atlasY = rotated_ ? rect_.origin.y + x : rect_.origin.y + yDown;
    return Vec2(atlasX / width, atlasY / height);
}

}  // namespace engine
