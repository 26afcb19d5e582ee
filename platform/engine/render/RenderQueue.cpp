/*
 * Collects draw items, stamping each with the clip, masks and depth sorting in force when it is
 * added, so pushes and pops must bracket the adds they affect. Drawing order is worked out on
 * demand by sorting pointers, leaving the items in the order they were added. That order also
 * yields one digest per item, cached until the next add or clear, and a signature over all of them
 * that shows whether the drawn content changed.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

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
// FNV-1a over 64-bit words: a frame of the table holds some hundred thousand vertex bytes, hashed
// every frame.
class Digest {
  public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            mix(word);
        }
        // Starting from the leftover count keeps trailing zero bytes distinct: one zero byte gives
        // 1 << 8 = 256, two give 2 << 16 = 131072. At most seven bytes remain, so the count is
        // never shifted out.
        uint64_t tail = size;
        for (size_t i = 0; i < size; ++i) tail = tail << 8 | p[i];
        mix(tail);
    }
    template <typename T>
    void value(const T& v) {
        // Raw bytes are hashed, padding included, so equal values are sure to match only for types
        // without padding.
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void text(const std::string& s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
    uint64_t result() const { return hash_; }

  private:
    void mix(uint64_t word) {
        hash_ ^= word;
        hash_ *= 0x100000001b3ULL;
        // Multiplication carries changes only towards higher bits; this folds them back into the
        // lower ones.
        hash_ ^= hash_ >> 29;
    }
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Vertices are hashed as raw memory: four floats and four bytes with no padding between them.
static_assert(sizeof(Vertex) == 4 * sizeof(float) + 4);

void digestItem(Digest& d, const DrawItem& item);

void digestText(Digest& d, const TextDrawInfo& t) {
    d.value(t.lines.size());
    for (const std::string& line : t.lines) d.text(line);
    d.text(t.font.name);
    d.value(t.font.size);
    d.value(t.font.systemFont);
    d.value(t.lineHeight);
    d.value(t.color);
    d.value(t.hAlignment);
    d.value(t.vAlignment);
    d.value(t.wrapWidth);
    d.value(t.outlineSize);
    d.value(t.outlineColor);
    d.value(t.shadow);
    d.value(t.shadowColor);
    d.value(t.shadowOffset);
    d.value(t.shadowBlurRadius);
}

// Covers values, not identity: the node is left out, and masks are hashed by content, recursing
// into their stencil items. A new field that affects drawing must be added here, or its changes
// leave the signature as it was.
void digestItem(Digest& d, const DrawItem& item) {
    d.value(item.kind);
    d.value(item.nodeToWorld);
    d.value(item.size);
    d.value(item.color);
    d.value(item.globalZ);
    // A texture's id changes whenever its pixels do.
    d.value(item.texture ? item.texture->getId() : 0ULL);
    d.value(item.vertices.size());
    d.bytes(item.vertices.data(), item.vertices.size() * sizeof(Vertex));
    d.value(item.blend);
    d.value(item.clipped);
    // An unclipped item's rectangle has no effect, so it must not alter the digest.
    if (item.clipped)
        d.value(item.clipRect);
    d.value(item.text != nullptr);
    if (item.text)
        digestText(d, *item.text);
    d.value(item.masks.size());
    for (const auto& mask : item.masks) {
        d.value(mask->alphaThreshold);
        d.value(mask->inverted);
        d.value(mask->stencil.size());
        for (const DrawItem& stencil : mask->stencil) digestItem(d, stencil);
    }
    d.value(item.is3D);
    d.value(item.depth);
}

}  // namespace

void RenderQueue::add(DrawItem item) {
    if (!clips_.empty()) {
        item.clipped = true;
        // The top entry is enough, because pushClipRect has already intersected it with the outer
        // ones.
        item.clipRect = clips_.back();
    }
    if (!masks_.empty())
        item.masks.insert(item.masks.begin(), masks_.begin(), masks_.end());
    // Items already marked 3D keep the depth they came with.
    if (depthSorting_ > 0 && !item.is3D) {
        item.is3D = true;
        item.depth = worldDepth(item.node);
    }
    items_.push_back(std::move(item));
    digested_ = false;
}

void RenderQueue::clear() {
    items_.clear();
    digested_ = false;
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

// Sums the z positions up the parent chain: a node at 5 under a parent at -20 gets -15. Null gives
// 0.
float RenderQueue::worldDepth(const Node* node) {
    float depth = 0;
    for (const Node* n = node; n; n = n->getParent()) depth += n->getPositionZ();
    return depth;
}

// The pointers refer into items_, so they hold only until the next add or clear.
std::vector<const DrawItem*> RenderQueue::drawOrder() const {
    std::vector<const DrawItem*> order;
    order.reserve(items_.size());
    for (const DrawItem& item : items_) order.push_back(&item);
    std::stable_sort(order.begin(), order.end(), [](const DrawItem* a, const DrawItem* b) {
        if (a->globalZ != b->globalZ) return a->globalZ < b->globalZ;
        if (a->is3D != b->is3D) return a->is3D;  // meshes first within one z
        if (a->is3D) return a->depth < b->depth;  // far ones first
        // Flat items compare equal, and the stable sort then keeps the order they were added in.
        return false;
    });
    return order;
}

uint64_t RenderQueue::signature() const {
    Digest d;
    const std::vector<uint64_t>& digests = itemDigests();
    d.value(digests.size());
    d.bytes(digests.data(), digests.size() * sizeof(uint64_t));
    return d.result();
}

// Entry i belongs to item i of the drawing order. Although const, this refills the cache when it
// is stale.
const std::vector<uint64_t>& RenderQueue::itemDigests() const {
    if (!digested_) {
        digests_.clear();
        for (const DrawItem* item : drawOrder()) {
            Digest d;
            digestItem(d, *item);
            digests_.push_back(d.result());
        }
        digested_ = true;
    }
    return digests_;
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
    // Nesting can only shrink the clip: x from 0 to 10, then 5 to 15, leaves 5 to 10.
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
    // Two triangles sharing the diagonal from bl to tr.
    out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

}  // namespace engine
