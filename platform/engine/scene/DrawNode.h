#pragma once

#include <vector>

#include "engine/base/Types.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Node.h"

namespace engine {

// Filled shapes drawn in the node's own coordinates (mask stencils, plain bars). Shapes
// accumulate until clear. Content size stays zero. GUI thread only.
class DrawNode : public Node {
  public:
    static DrawNode* create();

    void clear() { triangles_.clear(); }
    // A disc as a fan of `segments` triangles, starting at `angle` radians.
    void drawSolidCircle(const Vec2& centre, float radius, float angle, unsigned int segments,
                         const Color4B& color);
    // A convex polygon as a triangle fan from its first point; fewer than 3 points draw nothing.
    void drawSolidPoly(const Vec2* points, unsigned int count, const Color4B& color);
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4B& color) {
        drawSolidPoly(points.data(), static_cast<unsigned int>(points.size()), color);
    }
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4B& color);

    // The triangles in node coordinates (x, y; colour), three vertices each.
    const std::vector<Vertex>& getTriangles() const { return triangles_; }

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    DrawNode() = default;

  private:
    std::vector<Vertex> triangles_;
};

}  // namespace engine
