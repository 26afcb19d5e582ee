/*
 * Draws a sprite's picture as a fan of triangles around its centre, and lets an action animate how
 * far the fan is swept. The timer asks its sprite for the frame at each draw, so a frame switched
 * on the sprite shows from the next draw on. The action writes the timer's clamped percentage,
 * which draw then turns into an angle.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderQueue.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

namespace {

// Sweeps are cut into slices no wider than this, so that the fan follows the picture's edge.
constexpr float MAX_SLICE_DEGREES = 10;

// Where the ray from the box's centre at the angle (clockwise from 12 o'clock) leaves the box.
Vec2 edgePoint(const Size& box, float degrees) {
    // The nearer of the two walls along the ray ends it. A direction component close to zero gets
    // a huge distance instead of a division by it. For a 100 by 50 box at 90 degrees, sx is 50 and
    // sy is 1e30, so the point is (100, 25).
    const float radians = degrees * 3.14159265f / 180.0f;
    const float dx = std::sin(radians), dy = std::cos(radians);
    const float hw = box.width / 2, hh = box.height / 2;
    const float sx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    const float sy = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    const float s = std::min(sx, sy);
    return Vec2(hw + dx * s, hh + dy * s);
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite)
        return nullptr;
    auto* timer = new ProgressTimer();
    timer->sprite_ = sprite;
    sprite->retain();
    timer->setContentSize(sprite->getContentSize());
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_)
        sprite_->release();
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    SpriteFrame* frame = sprite_ ? sprite_->getSpriteFrame() : nullptr;
    if (!frame || !frame->getTexture() || percentage_ <= 0)
        return;
    const Size box = frame->getRect().size;
    const Color3B& tint = getColor();
    const Color4B color(tint.r, tint.g, tint.b, getOpacity());
    auto vertex = [&](const Vec2& p) {
        const Vec2 world = nodeToWorld.apply(p);
        // Node y runs up while picture rows run down, hence the flip.
        const Vec2 uv = frame->textureCoordinates(p.x, box.height - p.y);
        return Vertex{world.x, world.y, uv.x, uv.y, color};
    };

    DrawItem item;
    item.node = this;
    item.nodeToWorld = nodeToWorld;
    item.size = getContentSize();
    item.color = color;
    item.globalZ = getGlobalZOrder();
    item.texture = frame->getTexture();
    const Vec2 centre(box.width / 2, box.height / 2);
    const float sweep = percentage_ * 3.6f;
    // 25 percent sweeps 90 degrees in 9 slices, 100 percent sweeps 360 in 36; a tiny sweep still
    // gets one slice.
    const int slices = std::max(1, static_cast<int>(std::ceil(sweep / MAX_SLICE_DEGREES)));
    for (int i = 0; i < slices; ++i) {
        const float a0 = sweep * static_cast<float>(i) / static_cast<float>(slices);
        const float a1 = sweep * static_cast<float>(i + 1) / static_cast<float>(slices);
        item.vertices.push_back(vertex(centre));
        item.vertices.push_back(vertex(edgePoint(box, a0)));
        item.vertices.push_back(vertex(edgePoint(box, a1)));
    }
    queue.add(std::move(item));
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* action = new ProgressFromTo();
    if (!action->initWithDuration(duration)) {
        // The object is not autoreleased yet, so the reference from new has to be dropped here.
        action->release();
        return nullptr;
    }
    action->from_ = from;
    action->to_ = to;
    action->autorelease();
    return action;
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}

ProgressFromTo* ProgressFromTo::reverse() const {
    return create(duration_, to_, from_);
}

void ProgressFromTo::update(float t) {
    // A target that is not a ProgressTimer is left alone. Going from 100 to 0, t = 0.25 sets 75.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
        timer->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace engine
