/*
 * Answers visibility, cover and extent questions by walking the scene graph, and does two pieces
 * of geometry for the views. Layers are treated as see-through containers: cover tests and extents
 * descend into their children, while other nodes count by their bounding box. The cover test
 * climbs from a node towards the scene and, at each level, asks the content test about sibling
 * layers, using one shared hit test. Nothing is stored between calls; only the resize helper
 * changes the node it is given.
 */
#include "core/NodeHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "core/DisplayHelper.h"

namespace pool {

namespace {

bool isLayer(const engine::Node* node) { return dynamic_cast<const engine::Layer*>(node) != nullptr; }

// The hit test of these helpers: the point in the child's space against the rectangle from the
// origin with the size of the child's bounding box.
bool boxSizeContains(const engine::Node* child, const engine::Vec2& worldPoint) {
    const engine::Size size = child->getBoundingBox().size;
    return engine::Rect(0, 0, size.width, size.height).containsPoint(child->convertToNodeSpace(worldPoint));
}

enum class Edge { MIN_X, MIN_Y, MAX_X, MAX_Y };

float boxEdge(const engine::Rect& box, Edge edge) {
    switch (edge) {
        case Edge::MIN_X:
            return box.getMinX();
        case Edge::MIN_Y:
            return box.getMinY();
        case Edge::MAX_X:
            return box.getMaxX();
        case Edge::MAX_Y:
            return box.getMaxY();
    }
    // Reached only by a value outside the four enumerators.
    return 0;
}

// One recursive walk serves all four extents. The result is in the node's own coordinates, and 0
// when no child is visible.
float extent(const engine::Node* node, Edge edge) {
    const bool isMin = edge == Edge::MIN_X || edge == Edge::MIN_Y;
    const bool isX = edge == Edge::MIN_X || edge == Edge::MAX_X;
    // Tells "no child seen yet" from a real 0: without it, children starting at x = 20 would give
    // a minimum of 0.
    bool any = false;
    float result = 0;
    for (const engine::Node* child : node->getChildren()) {
        if (!child->isVisible()) {
            continue;
        }
        float value;
        if (!isLayer(child)) {
            value = boxEdge(child->getBoundingBox(), edge);
        } else if (child->getChildrenCount() == 0 && edge == Edge::MIN_Y) {
            // An empty layer takes no room where vertical lists grow (downwards)...
            value = child->getBoundingBox().getMaxY();
        } else if (child->getChildrenCount() == 0 && edge == Edge::MAX_X) {
            // ...nor where horizontal lists grow (to the right).
            value = child->getBoundingBox().getMinX();
        } else {
            // The recursive result is in the layer's own coordinates, so its position is added,
            // whereas a bounding box is already in the parent's space. A layer at x = 100 with
            // content from 20 to 50 yields 120 for MIN_X and 150 for MAX_X.
            value = extent(child, edge) + (isX ? child->getPositionX() : child->getPositionY());
        }
        if (!any) {
            result = value;
            any = true;
        } else {
            result = isMin ? std::min(result, value) : std::max(result, value);
        }
    }
    return result;
}

}  // namespace

bool isAncestor(const engine::Node* node, const engine::Node* candidate) {
    if (node == nullptr || candidate == nullptr) {
        return false;
    }
    for (const engine::Node* parent = node->getParent(); parent != nullptr; parent = parent->getParent()) {
        if (parent == candidate) {
            return true;
        }
    }
    return false;
}

bool isAncestorVisible(const engine::Node* node) {
    if (node == nullptr) {
        return false;
    }
    // Starts at the node itself and ends at the root, which need not be a scene: a detached but
    // visible subtree also gives true.
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool isTop(const engine::Node* node, const engine::Vec2& point) { return isTop(node, point, {}); }

bool isTop(const engine::Node* node, const engine::Vec2& point, const std::set<engine::Node*>& ignored) {
    if (node == nullptr) {
        return false;
    }
    // The ignored set applies to the node's own siblings only; ancestors' siblings all count.
    const std::set<engine::Node*>* skip = &ignored;
    // Declared outside the loop because skip points to it from the second level on.
    const std::set<engine::Node*> none;
    for (; node != nullptr; node = node->getParent(), skip = &none) {
        const engine::Node* parent = node->getParent();
        // The climb ends at a child of the scene or at a root, before the siblings there are
        // compared.
        if (parent == nullptr || dynamic_cast<const engine::Scene*>(parent) != nullptr) {
            return true;
        }
        const int z = node->getLocalZOrder();
        for (engine::Node* sibling : parent->getChildren()) {
            // Equal z counts as covering whatever the child order: for a node at z 2, siblings at
            // 2 and 3 are tested and one at 1 is passed over.
            if (sibling == node || skip->count(sibling) != 0 || !sibling->isVisible() ||
                sibling->getLocalZOrder() < z) {
                continue;
            }
            if (!boxSizeContains(sibling, point)) {
                continue;
            }
            // A layer's box only admits the point; the layer covers it only if something inside is
            // hit too.
            if (!isLayer(sibling) || hasChildAtPosition(sibling, point)) {
                return false;
            }
        }
    }
    return true;
}

// The node's own box is not tested here; in the recursion the caller has already done so for each
// child layer.
bool hasChildAtPosition(const engine::Node* node, const engine::Vec2& point) {
    if (node == nullptr) {
        return false;
    }
    for (const engine::Node* child : node->getChildren()) {
        if (child == nullptr || child == node || !child->isVisible()) {
            continue;
        }
        if (!boxSizeContains(child, point)) {
            continue;
        }
        if (!isLayer(child) || hasChildAtPosition(child, point)) {
            return true;
        }
    }
    return false;
}

float getMinXForObject(const engine::Node* node) { return node ? extent(node, Edge::MIN_X) : 0; }
float getMinYForObject(const engine::Node* node) { return node ? extent(node, Edge::MIN_Y) : 0; }
float getMaxXForObject(const engine::Node* node) { return node ? extent(node, Edge::MAX_X) : 0; }
float getMaxYForObject(const engine::Node* node) { return node ? extent(node, Edge::MAX_Y) : 0; }

void anchorAndResize(engine::Node* node, const engine::Node* reference, float height, float maxScale) {
    anchorAndResize(node, reference, height, maxScale, maxScale);
}

void anchorAndResize(engine::Node* node, const engine::Node* reference, float height, float maxScaleX,
                     float maxScaleY) {
    if (node == nullptr) {
        return;
    }
    const engine::Size intended = DisplayHelper::getIntendedResolutionSize();
    const engine::Size design = engine::Director::getInstance()->getWinSize();
    // Read before the setters below, since position, anchor and scale all change the box.
    const engine::Rect box = node->getBoundingBox();
    const engine::Vec2 target(intended.width / 2, height);

    // The box is in the parent's space; a node without a parent is in world space already.
    const engine::Node* parent = node->getParent();
    auto toReference = [&](const engine::Vec2& p) {
        const engine::Vec2 world = parent ? parent->convertToWorldSpace(p) : p;
        return reference ? reference->convertToNodeSpace(world) : world;
    };
    const float y0 = toReference(engine::Vec2(box.getMinX(), box.getMinY())).y;
    const float y1 = toReference(engine::Vec2(box.getMaxX(), box.getMaxY())).y;

    // A node without extent along an axis would divide by zero; its anchor there moves nothing.
    const float width = box.getMaxX() - box.getMinX();
    // The target as a fraction of the box, which may fall outside 0 to 1. With an intended width
    // of 640 and a box from 100 to 300, it is (320 - 100) / 200 = 1.1.
    const float anchorX = width != 0 ? (target.x - box.getMinX()) / width : 0;
    const float anchorY = y1 != y0 ? (height - y0) / (y1 - y0) : 0;

    node->setPosition(target);
    node->setAnchorPoint(engine::Vec2(anchorX, anchorY));
    // The anchor was computed as the point that lands on the target, so the position must refer to
    // it.
    node->setIgnoreAnchorPointForPosition(false);

    // Before the display is fitted there is no intended size: no stretching then.
    const float ratio = intended.width > 0 ? design.width / intended.width : 1;
    // The lower bound is applied last, so the node is never shrunk, even by a maximum below 1. A
    // ratio of 1.5 with a maximum of 1.25 gives 1.25; a ratio of 0.8 gives 1.
    node->setScaleX(std::max(1.0f, std::min(ratio, maxScaleX)));
    node->setScaleY(std::max(1.0f, std::min(ratio, maxScaleY)));
}

// Clips the segment to the rectangle's x range, then checks whether its y values there overlap the
// y range. For a rectangle from (0, 0) to (10, 10) and a segment from (-10, 0) to (10, 20), x is
// clipped to 0..10, y runs from 10 to 20, and the shared corner at y = 10 counts as a hit.
bool isSegmentIntersectRectangle(const engine::Rect& rect, const engine::Vec2& a, const engine::Vec2& b) {
    const float lo = std::max(std::min(a.x, b.x), rect.getMinX());
    const float hi = std::min(std::max(a.x, b.x), rect.getMaxX());
    if (lo > hi) {
        return false;
    }
    float yAtLo;
    float yAtHi;
    // A vertical segment, or a single point, has no usable slope; its whole y range is taken
    // instead.
    if (std::fabs(b.x - a.x) > 1e-7) {
        const float k = (b.y - a.y) / (b.x - a.x);
        // Double precision, because a steep slope makes the intercept large and it nearly cancels
        // out again in the sums below.
        const double c = static_cast<double>(a.y) - static_cast<double>(a.x) * k;
        yAtLo = static_cast<float>(static_cast<double>(lo) * k + c);
        yAtHi = static_cast<float>(static_cast<double>(hi) * k + c);
    } else {
        yAtLo = a.y;
        yAtHi = b.y;
    }
    const float ylo = std::max(std::min(yAtLo, yAtHi), rect.getMinY());
    const float yhi = std::min(std::max(yAtLo, yAtHi), rect.getMaxY());
    return ylo <= yhi;
}

}  // namespace pool
