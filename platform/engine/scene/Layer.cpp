#include "engine/scene/Layer.h"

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
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

void LayerColor::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    DrawItem item;
    item.node = this;
    item.nodeToWorld = nodeToWorld;
    item.size = getContentSize();
    const Color3B& c = getColor();
    item.color = Color4B(c.r, c.g, c.b, getOpacity());
    item.globalZ = getGlobalZOrder();
    const Size& size = item.size;
    auto corner = [&](float x, float y) {
        Vec2 world = nodeToWorld.apply(Vec2(x, y));
        return Vertex{world.x, world.y, 0, 0, item.color};
    };
    RenderQueue::appendQuad(item.vertices, corner(0, 0), corner(size.width, 0), corner(size.width, size.height),
                            corner(0, size.height));
    queue.add(std::move(item));
}

}  // namespace engine
