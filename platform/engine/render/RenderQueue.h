#pragma once

#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Node;

// What one frame draws, in order. Nodes emit items while visited; the renderer consumes them.
struct DrawItem {
    const Node* node = nullptr;
    AffineTransform nodeToWorld;
    Size size;  // the node's content size
    Color4B color;
    float globalZ = 0;
};

class RenderQueue {
public:
    void add(const DrawItem& item) { items_.push_back(item); }
    void clear() { items_.clear(); }
    // Items sorted by ascending global z, ties in visit order.
    std::vector<DrawItem> sorted() const;
    const std::vector<DrawItem>& items() const { return items_; }

private:
    std::vector<DrawItem> items_;
};

}  // namespace engine
