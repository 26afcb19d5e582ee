#include "engine/render/RenderQueue.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
Rect intersection(const Rect& a, const Rect& b) {
    float minX = std::max(a.getMinX(), b.getMinX());
    float minY = std::max(a.getMinY(), b.getMinY());
    float maxX = std::min(a.getMaxX(), b.getMaxX());
    float maxY = std::min(a.getMaxY(), b.getMaxY());
    // Disjoint rectangles leave an empty clip: nothing inside it is drawn.
    return Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
}
}  // namespace

void RenderQueue::add(DrawItem item) {
    if (!clips_.empty()) {
        item.clipped = true;
        item.clipRect = clips_.back();
    }
    if (!masks_.empty())
        item.masks.insert(item.masks.begin(), masks_.begin(), masks_.end());
    if (depthSorting_ > 0 && !item.is3D) {
        item.is3D = true;
        item.depth = worldDepth(item.node);
    }
    items_.push_back(std::move(item));
}

void RenderQueue::clear() {
    items_.clear();
    clips_.clear();
    masks_.clear();
    depthSorting_ = 0;
}

void RenderQueue::popDepthSorting() {
    if (depthSorting_ == 0) {
        log("RenderQueue: popDepthSorting without a matching push");
        return;
    }
    --depthSorting_;
}

float RenderQueue::worldDepth(const Node* node) {
    float depth = 0;
    for (const Node* n = node; n; n = n->getParent()) depth += n->getPositionZ();
    return depth;
}

std::vector<const DrawItem*> RenderQueue::drawOrder() const {
    std::vector<const DrawItem*> order;
    order.reserve(items_.size());
    for (const DrawItem& item : items_) order.push_back(&item);
    std::stable_sort(order.begin(), order.end(), [](const DrawItem* a, const DrawItem* b) {
        if (a->globalZ != b->globalZ) return a->globalZ < b->globalZ;
        if (a->is3D != b->is3D) return a->is3D;  // meshes first within one z
        if (a->is3D) return a->depth < b->depth;  // far ones first
        return false;
    });
    return order;
}

std::vector<DrawItem> RenderQueue::sorted() const {
    std::vector<DrawItem> out;
    for (const DrawItem* item : drawOrder()) out.push_back(*item);
    return out;
}

void RenderQueue::pushMask(std::shared_ptr<const ClipMask> mask) {
    masks_.push_back(std::move(mask));
}

void RenderQueue::popMask() {
    if (masks_.empty()) {
        log("RenderQueue: popMask without a matching push");
        return;
    }
    masks_.pop_back();
}

void RenderQueue::pushClipRect(const Rect& worldRect) {
    clips_.push_back(clips_.empty() ? worldRect : intersection(clips_.back(), worldRect));
}

void RenderQueue::popClipRect() {
    if (clips_.empty()) {
        log("RenderQueue: popClipRect without a matching push");
        return;
    }
    clips_.pop_back();
}

const Rect& RenderQueue::currentClipRect() const {
    return clips_.empty() ? Rect::ZERO : clips_.back();
}

void RenderQueue::appendQuad(std::vector<Vertex>& out, const Vertex& bl, const Vertex& br, const Vertex& tr,
                             const Vertex& tl) {
    out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

}  // namespace engine
