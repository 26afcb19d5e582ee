#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/TextMeasurer.h"

namespace engine {

class Node;
class Texture2D;

// How an item's pixels combine with what is drawn below: straight (non-premultiplied) alpha, or
// added on top (particles).
enum class BlendMode { ALPHA, ADDITIVE };

// One corner of a triangle: a world point in design coordinates (y up), a texture coordinate
// (0..1, v = 0 at the top row of the image) and a colour already multiplied by the node's colour
// and opacity.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Color4B color;
};

// What a renderer needs to rasterise a label's text: the laid-out lines in their font, and the
// effects. The box is the node's content size; lines are aligned inside it.
struct TextDrawInfo {
    std::vector<std::string> lines;  // top to bottom, as laid out by the label
    TextFont font;
    float lineHeight = 0;
    Color4B color;  // text colour × node colour; alpha × opacity
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    float wrapWidth = 0;  // 0 = no wrapping
    int outlineSize = 0;
    Color4B outlineColor = Color4B::BLACK;
    bool shadow = false;
    Color4B shadowColor;
    Size shadowOffset;
    int shadowBlurRadius = 0;
};

// One thing a frame draws. SHAPE items are triangles (textured when texture is set, else plain
// colour). TEXT items carry the text description plus the quad of the text box (uv 0..1 over the
// box), so the renderer can place its rasterised text with any transform.
struct DrawItem;

// A clipping node's mask: the items of its stencil (drawn in world coordinates), the alpha a
// stencil pixel must exceed to let pixels through (1 or more: any covered pixel), and whether the
// mask is inverted (pixels pass outside the stencil). An empty stencil passes nothing, or
// everything when inverted.
struct ClipMask {
    std::vector<DrawItem> stencil;
    float alphaThreshold = 1;
    bool inverted = false;
};

struct DrawItem {
    enum class Kind { SHAPE, TEXT };

    Kind kind = Kind::SHAPE;
    const Node* node = nullptr;
    AffineTransform nodeToWorld;
    Size size;      // the node's content size
    Color4B color;  // the node's colour and opacity (vertices carry their own)
    float globalZ = 0;
    // Owned by the node that emitted the item, which outlives the frame's queue.
    const Texture2D* texture = nullptr;
    std::vector<Vertex> vertices;  // a triangle list: three per triangle
    BlendMode blend = BlendMode::ALPHA;
    // The clip rectangle (world design coordinates) current when the item was emitted.
    bool clipped = false;
    Rect clipRect;
    std::shared_ptr<const TextDrawInfo> text;  // TEXT items only
    // Masks of the clipping nodes around the emitting node, outermost first; a pixel is drawn
    // only where every mask passes it.
    std::vector<std::shared_ptr<const ClipMask>> masks;
    // 3D items (meshes) are drawn before the 2D items of their global z, back to front by depth
    // (the world z; larger is nearer).
    bool is3D = false;
    float depth = 0;
};

// What one frame draws, in order. Nodes emit items while visited; the renderer consumes them.
// Clip rectangles nest: a pushed rectangle is intersected with the current one, and every item
// added until the matching pop carries the result.
class RenderQueue {
  public:
    void add(DrawItem item);
    void clear();
    // Items in drawing order: ascending global z; within one z first the 3D items back to front
    // (ties in visit order), then the 2D items in visit order.
    std::vector<DrawItem> sorted() const;
    std::vector<const DrawItem*> drawOrder() const;
    const std::vector<DrawItem>& items() const { return items_; }
    // A digest of everything that decides the frame's pixels (every item in drawing order: its
    // geometry, colours, texture content, text, clip and masks; not which node emitted it), so
    // that a host can leave a frame that would look exactly like the last one undrawn.
    uint64_t signature() const;
    // A digest of each item in drawing order, on the same terms (computed once per queue).
    const std::vector<uint64_t>& itemDigests() const;

    void pushClipRect(const Rect& worldRect);
    void popClipRect();
    bool isClipping() const { return !clips_.empty(); }
    const Rect& currentClipRect() const;

    // Masks nest like clip rectangles: every item added until the matching pop carries the
    // pushed mask after the ones already current.
    void pushMask(std::shared_ptr<const ClipMask> mask);
    void popMask();
    bool isMasking() const { return !masks_.empty(); }

    // Between these, inside a 3D holder, flat items become 3D items at their node's world depth,
    // so a holder's pictures sort among the meshes. Holders nest.
    void pushDepthSorting() { ++depthSorting_; }
    void popDepthSorting();
    bool isDepthSorting() const { return depthSorting_ > 0; }
    // A node's world depth: the sum of the position Z of the node and of its ancestors.
    static float worldDepth(const Node* node);

    // Appends the quad bl, br, tr, tl as the two triangles (bl, br, tr) and (bl, tr, tl).
    static void appendQuad(std::vector<Vertex>& out, const Vertex& bl, const Vertex& br, const Vertex& tr,
                           const Vertex& tl);

  private:
    std::vector<DrawItem> items_;
    mutable std::vector<uint64_t> digests_;
    mutable bool digested_ = false;
    std::vector<Rect> clips_;
    std::vector<std::shared_ptr<const ClipMask>> masks_;
    int depthSorting_ = 0;
};

}  // namespace engine
