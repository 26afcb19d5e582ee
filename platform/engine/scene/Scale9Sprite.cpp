#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
// Cuts a length into (first cap, middle, last cap) for a target length: the caps keep their size
// and the middle stretches; when the target is shorter than both caps they shrink in proportion.
void slice(float sourceFirst, float sourceLast, float target, float out[4]) {
    float first = sourceFirst, last = sourceLast;
    if (target < first + last) {
        float k = (first + last) > 0 ? target / (first + last) : 0;
        first *= k;
        last *= k;
    }
    out[0] = 0;
    out[1] = first;
    out[2] = std::max(first, target - last);
    out[3] = target;
}
}  // namespace

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Scale9Sprite::~Scale9Sprite() {
    if (frame_)
        frame_->release();
}

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new Scale9Sprite();
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) {
        log("Scale9Sprite: createWithSpriteFrame without a frame");
        return nullptr;
    }
    Scale9Sprite* sprite = create();
    sprite->setSpriteFrame(frame);
    sprite->setCapInsets(capInsets);
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named \"%s\"", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == frame_)
        return;
    assignRef(frame_, frame);
    setContentSize(getOriginalSize());
}

Size Scale9Sprite::getOriginalSize() const {
    return frame_ ? frame_->getOriginalSize() : Size::ZERO;
}

Rect Scale9Sprite::getEffectiveCapInsets() const {
    const Size picture = frame_ ? frame_->getRect().size : Size::ZERO;
    if (capInsets_ == Rect::ZERO)
        return Rect(picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3);
    // Insets reaching outside the picture are cut to it.
    float x = std::clamp(capInsets_.origin.x, 0.0f, picture.width);
    float y = std::clamp(capInsets_.origin.y, 0.0f, picture.height);
    float w = std::clamp(capInsets_.size.width, 0.0f, picture.width - x);
    float h = std::clamp(capInsets_.size.height, 0.0f, picture.height - y);
    return Rect(x, y, w, h);
}

void Scale9Sprite::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (!frame_ || !frame_->getTexture())
        return;
    const Size target = getContentSize();
    if (target.width <= 0 || target.height <= 0)
        return;
    // The frame is sliced as it lies in the texture; a trimmed frame's transparent margin is not
    // part of the 9-patch.
    const Size picture = frame_->getRect().size;

    // Source and target edges of the three columns and rows; rows run from the top down.
    float srcX[4], srcY[4], dstX[4], dstY[4];
    if (scale9Enabled_) {
        const Rect insets = getEffectiveCapInsets();
        srcX[0] = 0, srcX[1] = insets.getMinX(), srcX[2] = insets.getMaxX(), srcX[3] = picture.width;
        srcY[0] = 0, srcY[1] = insets.getMinY(), srcY[2] = insets.getMaxY(), srcY[3] = picture.height;
        slice(srcX[1], picture.width - srcX[2], target.width, dstX);
        slice(srcY[1], picture.height - srcY[2], target.height, dstY);
    } else {
        // One cell: the whole picture stretched to the box.
        srcX[0] = srcX[1] = 0, srcX[2] = srcX[3] = picture.width;
        srcY[0] = srcY[1] = 0, srcY[2] = srcY[3] = picture.height;
        dstX[0] = dstX[1] = 0, dstX[2] = dstX[3] = target.width;
        dstY[0] = dstY[1] = 0, dstY[2] = dstY[3] = target.height;
    }

    const Color3B& tint = getColor();
    const Color4B color(tint.r, tint.g, tint.b, getOpacity());
    auto vertex = [&](int col, int row) {
        Vec2 world = nodeToWorld.apply(Vec2(dstX[col], target.height - dstY[row]));
        Vec2 uv = frame_->textureCoordinates(srcX[col], srcY[row]);
        return Vertex{world.x, world.y, uv.x, uv.y, color};
    };

    DrawItem item;
    item.node = this;
    item.nodeToWorld = nodeToWorld;
    item.size = target;
    item.color = color;
    item.globalZ = getGlobalZOrder();
    item.texture = frame_->getTexture();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (dstX[col + 1] <= dstX[col] || dstY[row + 1] <= dstY[row])
                continue;
            if (srcX[col + 1] <= srcX[col] || srcY[row + 1] <= srcY[row])
                continue;
            RenderQueue::appendQuad(item.vertices, vertex(col, row + 1), vertex(col + 1, row + 1),
                                    vertex(col + 1, row), vertex(col, row));
        }
    if (!item.vertices.empty())
        queue.add(std::move(item));
}

}  // namespace engine
