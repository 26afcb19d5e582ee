/*
 * Builds window-sized layers and draws coloured rectangles. LayerColor and LayerGradient both draw
 * through addLayerQuad, which turns the content rectangle into one quad with a colour for each
 * corner. LayerColor passes the same colour four times, while LayerGradient works out its corners
 * from a direction and two colours on each draw. Default sizes are read from the Director during
 * construction.
 */
#include "engine/scene/Layer.h"

#include <cmath>

#include "engine/base/Director.h"
#include "engine/render/RenderQueue.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->autorelease();
    return layer;
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor(color, width, height);
    layer->autorelease();
    return layer;
}

LayerColor::LayerColor(const Color4B& color, float width, float height) {
    // Replaces the window size that the Layer constructor has set. The colour is stored as the
    // node's colour and opacity, which draw() reads back, so changing those recolours the layer.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

namespace {

// The quad of a layer's content rectangle, its corners bottom-left, bottom-right, top-right and
// top-left in the given colours.
void addLayerQuad(RenderQueue& queue, const Node* node, const AffineTransform& nodeToWorld,
                  const Color4B& itemColor, const Color4B corners[4]) {
    DrawItem item;
    item.node = node;
    item.nodeToWorld = nodeToWorld;
    item.size = node->getContentSize();
    item.color = itemColor;
    item.globalZ = node->getGlobalZOrder();
    const Size& size = item.size;
    auto corner = [&](float x, float y, const Color4B& color) {
        // Vertices are stored in world positions; the texture coordinates stay 0 because the quad
        // is plain colour.
        Vec2 world = nodeToWorld.apply(Vec2(x, y));
        return Vertex{world.x, world.y, 0, 0, color};
    };
    RenderQueue::appendQuad(item.vertices, corner(0, 0, corners[0]), corner(size.width, 0, corners[1]),
                            corner(size.width, size.height, corners[2]), corner(0, size.height, corners[3]));
    queue.add(std::move(item));
}

}  // namespace

void LayerColor::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    const Color3B& c = getColor();
    const Color4B color(c.r, c.g, c.b, getOpacity());
    const Color4B corners[4] = {color, color, color, color};
    addLayerQuad(queue, this, nodeToWorld, color, corners);
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    // Points down: the start colour is at the top edge and the end colour at the bottom.
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    auto* layer = new LayerGradient(start, end, vector);
    layer->autorelease();
    return layer;
}

LayerGradient::LayerGradient(const Color4B& start, const Color4B& end, const Vec2& vector)
    : LayerColor(Color4B::WHITE, Director::getInstance()->getWinSize().width,
                 Director::getInstance()->getWinSize().height),
      start_(start.r, start.g, start.b),
      end_(end.r, end.g, end.b),
      startOpacity_(start.a),
      endOpacity_(end.a),
      vector_(vector) {}

void LayerGradient::getCornerColors(Color4B out[4]) const {
    const float length = std::hypot(vector_.x, vector_.y);
    // Without a direction there is no gradient, so all corners are transparent. Written this way,
    // the test also catches a length that is not a number.
    if (!(length > 0)) {
        for (int i = 0; i < 4; ++i) out[i] = Color4B(0, 0, 0, 0);
        return;
    }
    // Each corner's share of the start colour: the corner's projection on the unit vector, from
    // the corner diagonal of the square (-1..1)², with c = √2 its half length.
    const float c = std::sqrt(2.0f);
    float ux = vector_.x / length, uy = vector_.y / length;
    // Stretches the vector until the outermost corners get shares of exactly 0 and 1. For (0, -1)
    // the bottom gets 0 and the top 1; unstretched they would get about 0.15 and 0.85.
    if (compressed_) {
        const float k = c / (std::fabs(ux) + std::fabs(uy));
        ux *= k;
        uy *= k;
    }
    const Color3B& tint = getColor();
    const float opacity = getOpacity() / 255.0f;
    auto mix = [&](float share) {
        // Rounding can push a share slightly outside 0 to 1, and the channels would then no longer
        // fit in 8 bits.
        share = std::fmin(1.0f, std::fmax(0.0f, share));
        auto channel = [&](uint8_t s, uint8_t e, uint8_t t) {
            // Blends from end to start, then applies the tint: 200 and 100 at share 0.5 give 150,
            // and a tint of 128 makes that 75.
            return static_cast<uint8_t>(std::lround((e + (s - e) * share) * t / 255.0f));
        };
        const float alpha = (endOpacity_ + (startOpacity_ - endOpacity_) * share) * opacity;
        return Color4B(channel(start_.r, end_.r, tint.r), channel(start_.g, end_.g, tint.g),
                       channel(start_.b, end_.b, tint.b), static_cast<uint8_t>(std::lround(alpha)));
    };
    // For the vector (1, -1) the top-left corner gets share 1, the bottom-right 0 and the other
    // two 0.5.
    out[0] = mix((c + ux + uy) / (2 * c));  // bottom-left (-1, -1)
    out[1] = mix((c - ux + uy) / (2 * c));  // bottom-right (1, -1)
    out[2] = mix((c - ux - uy) / (2 * c));  // top-right (1, 1)
    out[3] = mix((c + ux - uy) / (2 * c));  // top-left (-1, 1)
}

void LayerGradient::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    Color4B corners[4];
    getCornerColors(corners);
    const Color3B& c = getColor();
    // The corners already contain tint and opacity; the item's own colour carries the two without
    // the gradient.
    addLayerQuad(queue, this, nodeToWorld, Color4B(c.r, c.g, c.b, getOpacity()), corners);
}

}  // namespace engine
