/*
 * Turns a texture, a part of one, a frame or a frame name into a node that queues one textured
 * quad. The factories funnel into createWithSpriteFrame, and setSpriteFrame is where the frame and
 * the content size change together. Drawing reads the frame afresh each time and queues nothing
 * while there is no frame or the frame has no texture.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Sprite::~Sprite() {
    // Gives back the reference held on the current frame.
    if (frame_)
        frame_->release();
}

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite: createWithTexture without a texture");
        return nullptr;
    }
    // The whole texture becomes the frame, measured in pixels.
    return createWithTexture(texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                           static_cast<float>(texture->getPixelsHigh())));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        log("Sprite: createWithTexture without a texture");
        return nullptr;
    }
    return createWithSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: createWithSpriteFrame without a frame");
        return nullptr;
    }
    Sprite* sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Setting the same frame again changes nothing, so a content size set by hand in between
    // survives.
    if (frame == frame_)
        return;
    assignRef(frame_, frame);
    setContentSize(frame ? frame->getOriginalSize() : Size::ZERO);
}

Texture2D* Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

Rect Sprite::getTextureRect() const {
    return frame_ ? frame_->getRect() : Rect::ZERO;
}

void Sprite::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (!frame_ || !frame_->getTexture())
        return;
    // With an untrimmed size of 100 by 80, a trimmed size of 60 by 40 and an offset of (10, 5),
    // the picture starts at (30, 25). Flipped in x, the offset becomes -10 and the start (10, 25),
    // so the transparent margins are mirrored too.
    const Size original = frame_->getOriginalSize();
    const Size trimmed = frame_->getRect().size;
    Vec2 offset = frame_->getOffset();
    if (flippedX_)
        offset.x = -offset.x;
    if (flippedY_)
        offset.y = -offset.y;
    // The trimmed picture sits at its offset from the centre of the untrimmed box.
    const float x0 = (original.width - trimmed.width) / 2 + offset.x;
    const float y0 = (original.height - trimmed.height) / 2 + offset.y;

    const Color3B& tint = getColor();
    const Color4B color(tint.r, tint.g, tint.b, getOpacity());
    // A corner of the box at picture point (px, pyDown) shows the texture at the mirrored point
    // when flipped.
    auto corner = [&](float px, float pyDown) {
        // The quad's corners stay where they are when flipped; only the texture point each one
        // shows is mirrored. pyDown counts from the picture's top edge, while node y runs up.
        Vec2 world = nodeToWorld.apply(Vec2(x0 + px, y0 + trimmed.height - pyDown));
        float sx = flippedX_ ? trimmed.width - px : px;
        float sy = flippedY_ ? trimmed.height - pyDown : pyDown;
        Vec2 uv = frame_->textureCoordinates(sx, sy);
        return Vertex{world.x, world.y, uv.x, uv.y, color};
    };

    DrawItem item;
    item.node = this;
    item.nodeToWorld = nodeToWorld;
    item.size = getContentSize();
    item.color = color;
    item.globalZ = getGlobalZOrder();
    item.texture = frame_->getTexture();
    // The corners go bottom left, bottom right, top right, top left.
    RenderQueue::appendQuad(item.vertices, corner(0, trimmed.height), corner(trimmed.width, trimmed.height),
                            corner(trimmed.width, 0), corner(0, 0));
    queue.add(std::move(item));
}

}  // namespace engine
