/*
 * Collects filled shapes as plain triangles in node coordinates and sends them to the render queue
 * as one item. Circles and polygons are both cut into fans, and a rectangle goes through the
 * polygon path. draw works on copies of the vertices, so the stored shapes serve again in the next
 * frame.
 */
#include "engine/scene/DrawNode.h"

#include <cmath>
#include <numbers>

namespace engine {

DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    node->autorelease();
    return node;
}

void DrawNode::drawSolidCircle(const Vec2& centre, float radius, float angle, unsigned int segments,
                               const Color4B& color) {
    if (segments < 3 || radius <= 0)
        return;
    const double step = 2 * std::numbers::pi / segments;
    // With 4 segments, radius 10, angle 0 and the centre at the origin, the rim points are (10,
    // 0), (0, 10), (-10, 0) and (0, -10), giving 4 triangles. The last one asks for point 4, a
    // full turn on, which closes the disc.
    auto rim = [&](unsigned int i) {
        double a = angle + step * i;
        return Vertex{centre.x + radius * static_cast<float>(std::cos(a)),
                      centre.y + radius * static_cast<float>(std::sin(a)), 0, 0, color};
    };
    const Vertex middle{centre.x, centre.y, 0, 0, color};
    for (unsigned int i = 0; i < segments; ++i)
        triangles_.insert(triangles_.end(), {middle, rim(i), rim(i + 1)});
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int count, const Color4B& color) {
    if (!points || count < 3)
        return;
    const Vertex first{points[0].x, points[0].y, 0, 0, color};
    // A polygon of n points gives n - 2 triangles; 4 points give 0-1-2 and 0-2-3.
    for (unsigned int i = 1; i + 1 < count; ++i)
        triangles_.insert(triangles_.end(), {first, Vertex{points[i].x, points[i].y, 0, 0, color},
                                             Vertex{points[i + 1].x, points[i + 1].y, 0, 0, color}});
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4B& color) {
    // The corners must run around the edge; listed crosswise, the fan would not cover the
    // rectangle.
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    drawSolidPoly(corners, 4, color);
}

void DrawNode::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (triangles_.empty())
        return;
    DrawItem item;
    item.node = this;
    item.nodeToWorld = nodeToWorld;
    item.size = getContentSize();
    const Color3B& tint = getColor();
    item.color = Color4B(tint.r, tint.g, tint.b, getOpacity());
    item.globalZ = getGlobalZOrder();
    item.vertices.reserve(triangles_.size());
    // v is a copy on purpose: changing the stored vertex would apply the transform and tint again
    // at every draw.
    for (Vertex v : triangles_) {
        Vec2 world = nodeToWorld.apply(Vec2(v.x, v.y));
        v.x = world.x;
        v.y = world.y;
        // Multiplied before dividing, with the fraction dropped: red 200 under a tint of 128 gives
        // 100, and a tint of 255 leaves it at 200.
        v.color = Color4B(static_cast<uint8_t>(v.color.r * tint.r / 255),
                          static_cast<uint8_t>(v.color.g * tint.g / 255),
                          static_cast<uint8_t>(v.color.b * tint.b / 255),
                          static_cast<uint8_t>(v.color.a * getOpacity() / 255));
        item.vertices.push_back(v);
    }
    queue.add(std::move(item));
}

}  // namespace engine
