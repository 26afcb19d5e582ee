#pragma once

#include <set>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

namespace pool {

// Stateless questions about the scene graph and geometry helpers of the views. Points are in
// world coordinates; "layer" means the engine's layer kind or a class derived from it. GUI thread
// (the scene lives there), except isSegmentIntersectRectangle, which is pure.

// True if the candidate is the node's parent, grandparent and so on; a node is not its own
// ancestor, and null is nobody's.
bool isAncestor(const engine::Node* node, const engine::Node* candidate);
// True if the node and every ancestor are visible; false for null.
bool isAncestorVisible(const engine::Node* node);
// True if no sibling at an equal or higher z, of the node or of any ancestor below the scene,
// covers the point. A layer covers only where it has visible non-layer content.
bool isTop(const engine::Node* node, const engine::Vec2& point);
bool isTop(const engine::Node* node, const engine::Vec2& point, const std::set<engine::Node*>& ignored);
// True if visible content of the node lies under the point.
bool hasChildAtPosition(const engine::Node* node, const engine::Vec2& point);

// Extents of the node's visible content in its own coordinates; 0 without visible children.
// Child layers count by their own content (their box is not used), moved by their position.
float getMinXForObject(const engine::Node* node);
float getMinYForObject(const engine::Node* node);
float getMaxXForObject(const engine::Node* node);
float getMaxYForObject(const engine::Node* node);

// Places the node at (half the intended design width, height) with the anchor on that point of
// its box, and scales it up on screens wider than the intended design, by at most the maximum.
void anchorAndResize(engine::Node* node, const engine::Node* reference, float height, float maxScale);
void anchorAndResize(engine::Node* node, const engine::Node* reference, float height, float maxScaleX,
                     float maxScaleY);

// True if the segment from a to b crosses or touches the rectangle.
bool isSegmentIntersectRectangle(const engine::Rect& rect, const engine::Vec2& a, const engine::Vec2& b);

}  // namespace pool
