/*
 * Draws the director's queue of draw items through SDL's 2D renderer, turning design points into
 * output pixels. Once installed as the director's draw hook, it clears the output, recomputes the
 * mapping, then sets each item's clip rectangle and sends the item down one path: a composed
 * masked picture, a kept copy of a resting mesh, or direct drawing. Shapes and text masks meet in
 * drawTriangles, where upright quads become rectangle copies. The mapping, the clip state and the
 * picture being drawn are members shared by these steps, so offscreen passes put the mapping back
 * and their callers set the clip rectangle again. Textures, texts, meshes and masked pictures are
 * cached with the frame of their last use, and stale ones are swept after drawing.
 */
#include "engine/sdl/SdlRenderer.h"

#include <SDL_ttf.h>
#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Texture2D.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "engine/sdl/TriangleSplit.h"

namespace engine {

namespace {

// Caches are swept this often (in frames).
constexpr unsigned int SWEEP_EVERY = 60;
// A text block larger than this (in pixels a side) is cut: no label needs more.
constexpr int MAX_TEXT_PIXELS = 4096;
constexpr float SCALE_STEPS = 256;
// Composed masked pictures kept beyond those of the current frame.
constexpr size_t MAX_MASKED = 64;
// The side of the cells in which copied pictures are told opaque or not, in texels.
constexpr int OPAQUE_CELL = 32;

SDL_Color toSdl(const Color4B& c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// SDL_BLENDMODE_BLEND multiplies the source by its alpha while drawing, so the textures must hold
// straight, not premultiplied, colours.
SDL_BlendMode blendMode(BlendMode blend) {
    return blend == BlendMode::ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// The product is computed as an int, so it cannot overflow a byte, and the division rounds down:
// alpha 200 at opacity 128 gives 25600 / 255 = 100.
Color4B withOpacity(Color4B color, uint8_t opacity) {
    color.a = static_cast<uint8_t>(color.a * opacity / 255);
    return color;
}

// rasterise measures and renders the same repaired string, so a line's width belongs to the
// characters that are really drawn.
std::string validUtf8(const std::string& text) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    return valid;
}

// Coverage masks are white: only their alpha counts, and white keeps straight-alpha edges clean
// (blitting onto a transparent surface would darken them).
void whiten(SDL_Surface* surface) {
    // Rows advance by the pitch, which may exceed the width times 4. The indexing needs four bytes
    // a pixel with alpha last, the byte order of the RGBA32 surface rasterise passes in.
    auto* row = static_cast<Uint8*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y, row += surface->pitch)
        for (int x = 0; x < surface->w; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Exact comparison is enough here: a corner listed twice goes through the same arithmetic both
// times and comes out equal.
bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
           a.tex_coord.y == b.tex_coord.y && sameColour(a.color, b.color);
}

// The first pixel on the far side of a quad's edge at a: a quad covers the pixels whose centres
// lie inside it.
int coveredFrom(float a) {
    // Used for both edges, this gives a half-open range. Edges at 10.2 and 12.7 give 10 and 13, so
    // pixels 10, 11 and 12 are covered, whose centres are 10.5, 11.5 and 12.5. A centre exactly on
    // an edge belongs to the quad that starts there, so two quads that meet neither overlap nor
    // leave a gap.
    return static_cast<int>(std::ceil(a - 0.5f));
}

}  // namespace

// Orders by length first and by bytes second. That is not alphabetical, but it is a consistent
// order, which is all the map needs, and keys of different sizes are told apart without reading
// their bytes.
bool SdlRenderer::MaskedKeyLess::operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
    if (a.size() != b.size())
        return a.size() < b.size();
    // Two empty keys are equal. They are answered before memcmp because data() of an empty vector
    // may be null, which memcmp must not be given even for zero bytes.
    return a.empty() ? false : std::memcmp(a.data(), b.data(), a.size()) < 0;
}

// On a software renderer, textures are given the window's own channel order, so that copying to
// the window need not rearrange the bytes. With another kind of renderer, or a window format not
// listed here, the two formats keep the values the class starts them with.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlTextMeasurer& fonts)
    : renderer_(renderer), fonts_(fonts) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Window* window = software_ ? SDL_RenderGetWindow(renderer_) : nullptr;
    const Uint32 native = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
    // SDL's RGB888 takes four bytes a pixel with one unused, and its channels lie where ARGB8888
    // has them. Pictures with alpha can therefore use the ARGB layout on either window format, and
    // BGR888 pairs with ABGR8888 in the same way.
    if (native == SDL_PIXELFORMAT_RGB888 || native == SDL_PIXELFORMAT_ARGB8888) {
        opaqueFormat_ = native;
        alphaFormat_ = SDL_PIXELFORMAT_ARGB8888;
    } else if (native == SDL_PIXELFORMAT_BGR888 || native == SDL_PIXELFORMAT_ABGR8888) {
        opaqueFormat_ = native;
        alphaFormat_ = SDL_PIXELFORMAT_ABGR8888;
    }
}

// The draw hook captured this object, so it is removed first or the director could call into a
// destroyed renderer. The object must also go before the SDL renderer does, because
// SDL_DestroyRenderer frees the textures that are destroyed here.
SdlRenderer::~SdlRenderer() {
    if (installed_)
        Director::getInstance()->setDrawHook(nullptr);
    for (auto& entry : textures_) release(entry.second);
    for (auto& entry : masked_) SDL_DestroyTexture(entry.second.texture);
    for (auto& entry : meshes_)
        if (entry.second.texture)
            SDL_DestroyTexture(entry.second.texture);
    for (auto& entry : texts_) {
        if (entry.second.fill)
            SDL_DestroyTexture(entry.second.fill);
        if (entry.second.outline)
            SDL_DestroyTexture(entry.second.outline);
    }
}

// The hook holds a plain pointer to this object, which therefore must not move or die while
// installed; the destructor relies on installed_ to know that there is a hook to take back.
// SDL_RenderClear ignores the clip rectangle, so the whole output is cleared. Nothing is presented
// here.
void SdlRenderer::install() {
    installed_ = true;
    Director::getInstance()->setDrawHook([this](const RenderQueue& queue) {
        SDL_SetRenderDrawColor(renderer_, CLEAR_COLOR.r, CLEAR_COLOR.g, CLEAR_COLOR.b, CLEAR_COLOR.a);
        SDL_RenderClear(renderer_);
        draw(queue);
    });
}

// Combines two scalings: the view's from design points to window units, and the output's from
// window units to pixels. The design height goes along because design y runs up while pixel y runs
// down. Without a usable view the output's height takes that role.
SdlRenderer::Mapping SdlRenderer::currentMapping() const {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    Mapping m;
    m.designHeight = static_cast<float>(outH);
    GLView* view = Director::getInstance()->getOpenGLView();
    Size frame = view ? view->getFrameSize() : Size::ZERO;
    if (!view || frame.width <= 0 || frame.height <= 0 || outW <= 0 || outH <= 0)
        return m;  // no view to fit: a design point is a pixel
    // An unset design resolution falls back to the frame's size, so that the centring below does
    // not work with an empty design.
    Size design = view->getDesignResolutionSize();
    if (design.width <= 0 || design.height <= 0)
        design = frame;
    // The view's frame is the window; the output may have more pixels (high density).
    float kx = static_cast<float>(outW) / frame.width, ky = static_cast<float>(outH) / frame.height;
    // For example, a 960x640 design at view scale 1.125 in a 1280x720 window with a 2560x1440
    // output: kx is 2, so scaleX is 2.25. The design fills 1080 of the 1280 units across, which
    // leaves 100 on each side and makes offsetX 200 pixels. The height fits exactly, so offsetY is
    // 0.
    m.scaleX = view->getScaleX() * kx;
    m.scaleY = view->getScaleY() * ky;
    m.offsetX = (frame.width - design.width * view->getScaleX()) / 2 * kx;
    m.offsetY = (frame.height - design.height * view->getScaleY()) / 2 * ky;
    m.designHeight = design.height;
    return m;
}

// The mapping is rebuilt each time, so a new window or view size takes effect with the next frame.
// The SDL clip rectangle and clipping_ are reset together because applyClip trusts the flag to
// describe what SDL has set.
void SdlRenderer::draw(const RenderQueue& queue) {
    ++frame_;
    mapping_ = currentMapping();
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;

    // Ascending global z (meshes first within one z), visit order otherwise; by pointer to spare
    // the vertex copies.
    for (const DrawItem* item : queue.drawOrder()) {
        // The clip comes first: the masked path cuts its region by clip_, and the mesh path
        // declines while clipping is on.
        applyClip(*item);
        if (clipping_ && (clip_.w <= 0 || clip_.h <= 0))
            continue;  // clipped away entirely
        // Masks are tested before the mesh path because drawStillMesh and drawItem take no account
        // of them. When drawStillMesh returns false it has not drawn the item, and the triangles
        // must be drawn here.
        if (!item->masks.empty())
            drawMasked(*item);
        else if (!item->is3D || !drawStillMesh(*item))
            drawItem(*item);
    }
    // Without this, the last item's clip rectangle would also cut whatever is drawn with the
    // renderer after the queue.
    if (clipping_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipping_ = false;
    }
    // The limit is checked after the items are drawn, so a frame that needs more than 64 masked
    // pictures keeps all of them; those that this frame did not use go.
    if (masked_.size() > MAX_MASKED) {
        // Moving masked pictures (a scrolled list of avatars) make a new entry every frame: keep
        // only this frame's.
        for (auto it = masked_.begin(); it != masked_.end();) {
            if (it->second.lastUsed != frame_) {
                SDL_DestroyTexture(it->second.texture);
                it = masked_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (frame_ % SWEEP_EVERY == 0)
        sweepCaches();
}

// Makes SDL's clip rectangle match the item's, and skips the call when it is already in force. The
// rectangle is in design points with y up, so its top left corner on screen is (min x, max y).
void SdlRenderer::applyClip(const DrawItem& item) {
    if (!item.clipped) {
        if (clipping_) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            clipping_ = false;
        }
        return;
    }
    const Rect& r = item.clipRect;
    SDL_FPoint topLeft = mapping_.toPixel(Vec2(r.getMinX(), r.getMaxY()));
    SDL_FPoint bottomRight = mapping_.toPixel(Vec2(r.getMaxX(), r.getMinY()));
    // Rounded outwards, so that partly covered pixels at the border stay visible: edges at 10.3
    // and 20.2 give 10 to 21, a width of 11. A rectangle turned inside out ends up with size 0.
    int x0 = static_cast<int>(std::floor(topLeft.x)), y0 = static_cast<int>(std::floor(topLeft.y));
    int x1 = static_cast<int>(std::ceil(bottomRight.x)), y1 = static_cast<int>(std::ceil(bottomRight.y));
    SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (clipping_ && SDL_RectEquals(&rect, &clip_))
        return;
    clip_ = rect;
    clipping_ = true;
    // An empty rectangle is recorded in clip_ without being set in SDL. draw() looks at clip_ and
    // skips the item, so the older rectangle SDL still holds cuts nothing by mistake.
    if (rect.w > 0 && rect.h > 0)
        SDL_RenderSetClipRect(renderer_, &clip_);
}

// Draws the item alone, without its masks or clip rectangle. drawMasked and renderOffscreen depend
// on this: composing a masked item through here does not lead back into drawMasked.
void SdlRenderer::drawItem(const DrawItem& item) {
    if (item.kind == DrawItem::Kind::TEXT)
        drawText(item);
    else
        drawShape(item);
}

// Gives the smallest whole-pixel box around the item, rounded outwards: x from 3.2 to 7.5 gives x
// 3 and width 5. It returns false for an item without vertices or with a box of no area. The box
// is not cut to the output, which is left to the callers.
bool SdlRenderer::pixelBounds(const DrawItem& item, SDL_Rect& out) const {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    auto extend = [&](const Vec2& design) {
        SDL_FPoint p = mapping_.toPixel(design);
        if (!any) {
            minX = maxX = p.x, minY = maxY = p.y;
            any = true;
        }
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    };
    if (item.kind == DrawItem::Kind::TEXT) {
        // Text may overhang its box (outline, shadow): a margin of a line's height all round.
        float margin = item.text ? item.text->font.size : 0;
        // All four corners are transformed, because in a rotated or mirrored label any of them can
        // be the outermost one.
        const AffineTransform& t = item.nodeToWorld;
        for (float x : {-margin, item.size.width + margin})
            for (float y : {-margin, item.size.height + margin}) extend(t.apply(Vec2(x, y)));
    } else {
        for (const Vertex& v : item.vertices) extend(Vec2(v.x, v.y));
    }
    if (!any)
        return false;
    out.x = static_cast<int>(std::floor(minX));
    out.y = static_cast<int>(std::floor(minY));
    out.w = static_cast<int>(std::ceil(maxX)) - out.x;
    out.h = static_cast<int>(std::ceil(maxY)) - out.y;
    return out.w > 0 && out.h > 0;
}

// Draws the items into a temporary transparent texture of the region's size and reads it back as
// tightly packed RGBA rows. The region is in output pixels and must not be empty. The items' own
// masks and clip rectangles are not applied, and the colours come back multiplied by their alpha.
// After a call the clip rectangle must be taken as lost; the mapping and the render target are
// restored.
bool SdlRenderer::renderOffscreen(const std::vector<const DrawItem*>& items, const SDL_Rect& region,
                                  bool asStencil, std::vector<uint8_t>& pixels) {
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                            region.w, region.h);
    if (!target)
        return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    Mapping saved = mapping_;
    bool ok = SDL_SetRenderTarget(renderer_, target) == 0;
    if (ok) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        // Shifts the mapping so that the region's corner becomes the texture's origin: with
        // region.x at 300, a point that maps to pixel 310 on screen lands at 10 in the texture.
        mapping_.offsetX -= static_cast<float>(region.x);
        mapping_.offsetY -= static_cast<float>(region.y);
        for (const DrawItem* item : items) {
            if (asStencil && item->kind == DrawItem::Kind::SHAPE) {
                // A stencil's colour does not count, only where (and how opaquely) it draws.
                DrawItem shape = *item;
                // The recolouring works on a copy, since the item in the queue is const and its
                // colours also enter maskedKey.
                for (Vertex& v : shape.vertices) v.color = Color4B::WHITE;
                drawShape(shape);
            } else {
                drawItem(*item);
            }
        }
        // The factors are widened before they are multiplied, so that a large region does not
        // overflow an int. assign also clears what an earlier pass left in a reused buffer.
        pixels.assign(static_cast<size_t>(region.w) * static_cast<size_t>(region.h) * 4, 0);
        // The read must happen while the texture is still the render target; afterwards it would
        // fetch the pixels of the previous target.
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), region.w * 4) == 0;
    }
    // This runs on failure too, so that later items are not drawn with the shifted mapping. The
    // target is unbound before it is destroyed.
    mapping_ = saved;
    SDL_SetRenderTarget(renderer_, previous);
    SDL_DestroyTexture(target);
    return ok;
}

// Narrows the work to the region that can show, and looks there for a picture composed earlier
// from the same input. Failing that, it renders the item and each mask's stencil offscreen, clears
// the pixels the masks reject, and copies the result to the screen. Several masks combine as an
// intersection: a pixel has to pass each of them.
void SdlRenderer::drawMasked(const DrawItem& item) {
    int outW = 0, outH = 0;
    if (SDL_GetRenderTarget(renderer_))
        SDL_QueryTexture(SDL_GetRenderTarget(renderer_), nullptr, nullptr, &outW, &outH);
    else
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_Rect region{0, 0, outW, outH};
    SDL_Rect bounds;
    // The region becomes the part of the item that lies on the output, so offscreen textures stay
    // no larger than the screen, however large the item is.
    if (!pixelBounds(item, bounds) || !SDL_IntersectRect(&region, &bounds, &region))
        return;
    if (clipping_ && !SDL_IntersectRect(&region, &clip_, &region))
        return;
    // Outside a plain mask's stencil nothing passes, so only its box needs work.
    for (const auto& mask : item.masks) {
        // An inverted mask passes what lies outside its stencil, so the stencil's box cannot
        // shrink the region.
        if (mask->inverted)
            continue;
        // The box is the union of the stencil items' bounds. An item spanning x 0 to 100 under a
        // stencil spanning 50 to 150 needs just 50 to 100. A plain mask with nothing visible in
        // its stencil lets nothing through, so the item is dropped.
        SDL_Rect box{0, 0, 0, 0}, stencilBox;
        bool any = false;
        for (const DrawItem& s : mask->stencil)
            if (pixelBounds(s, stencilBox)) {
                if (any)
                    SDL_UnionRect(&box, &stencilBox, &box);
                else
                    box = stencilBox;
                any = true;
            }
        if (!any || !SDL_IntersectRect(&region, &box, &region))
            return;
    }

    // An empty key means that the item or a stencil is text; such a picture is composed for each
    // draw and not cached.
    std::vector<uint8_t> key = maskedKey(item, region);
    if (!key.empty()) {
        auto cached = masked_.find(key);
        if (cached != masked_.end()) {
            // The stamp keeps the picture through the clean-up at the end of draw(). The region is
            // part of the key, so the cached texture has exactly its size and the copy is not
            // scaled.
            cached->second.lastUsed = frame_;
            SDL_RenderCopy(renderer_, cached->second.texture, nullptr, &region);
            return;
        }
    }

    ++compositions_;
    std::vector<uint8_t> pixels, stencil;
    if (!renderOffscreen({&item}, region, false, pixels))
        return;
    for (const auto& mask : item.masks) {
        std::vector<const DrawItem*> stencilItems;
        for (const DrawItem& s : mask->stencil) stencilItems.push_back(&s);
        if (stencilItems.empty()) {
            if (mask->inverted)
                continue;  // an empty inverted stencil hides nothing
            return;
        }
        if (!renderOffscreen(stencilItems, region, true, stencil))
            return;
        // A threshold of 1 or more counts every drawn pixel; below it, alpha must exceed it.
        float threshold = mask->alphaThreshold >= 1 ? 0 : std::max(0.0f, mask->alphaThreshold) * 255;
        // i walks the alpha bytes. A threshold of 0.5 becomes 127.5, so alpha 128 is inside and
        // 127 is not; a threshold of 1 becomes 0, so alpha 1 is already inside.
        for (size_t i = 3; i < pixels.size(); i += 4) {
            bool inside = static_cast<float>(stencil[i]) > threshold;
            // One comparison serves both kinds of mask: a plain one clears the pixels outside its
            // stencil, an inverted one those inside.
            if (inside == mask->inverted)
                pixels[i - 3] = pixels[i - 2] = pixels[i - 1] = pixels[i] = 0;
        }
    }
    // Blending onto transparency premultiplied the colours; straight alpha again for drawing.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // A colour of 200 drawn at alpha 128 is stored as 100, and 100 * 255 / 128 brings it back
        // to 199; the small loss is rounding. Alpha 0 is skipped because it would divide by zero,
        // 255 because nothing changes, and the minimum catches rounding that would pass 255.
        unsigned a = pixels[i + 3];
        if (a == 0 || a == 255)
            continue;
        for (size_t k = 0; k < 3; ++k) pixels[i + k] = static_cast<uint8_t>(std::min(255u, pixels[i + k] * 255u / a));
    }
    SDL_Texture* result = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, region.w,
                                            region.h);
    if (!result)
        return;
    SDL_UpdateTexture(result, nullptr, pixels.data(), region.w * 4);
    SDL_SetTextureBlendMode(result, SDL_BLENDMODE_BLEND);
    // The offscreen passes reset the clip rectangle: set the item's again.
    clipping_ = false;
    // With clipping_ cleared, applyClip cannot mistake the item's rectangle for one already in
    // force and return early.
    applyClip(item);
    SDL_RenderCopy(renderer_, result, nullptr, &region);
    // Without a key, the picture lives for this one copy. With one, masked_ takes ownership, and
    // the clean-up in draw(), sweepCaches or the destructor destroys it.
    if (key.empty())
        SDL_DestroyTexture(result);
    else
        masked_.emplace(std::move(key), CachedMasked{result, frame_});
}

// Entries of moving meshes hold a key but no texture, so the size of the map would count too many.
size_t SdlRenderer::getCachedMeshPictureCount() const {
    size_t count = 0;
    for (const auto& entry : meshes_) count += entry.second.texture ? 1 : 0;
    return count;
}

// Returns true when it has drawn the item, false when the caller must draw the triangles. A mesh
// is drawn as triangles the first time it is seen and whenever its key changes. The next draw with
// an unchanged key renders it offscreen and keeps the picture, and later ones copy it.
bool SdlRenderer::drawStillMesh(const DrawItem& item) {
    // A mesh costs hundreds of small triangles a frame on the software renderer; the balls at
    // rest (all of them while the player aims) are copies instead. Only meshes of an opaque
    // picture drawn opaquely are kept: their pixels are either covered or not, so the copy is
    // exactly what the triangles draw.
    if (!software_ || clipping_ || item.kind != DrawItem::Kind::SHAPE || !item.node || !item.texture ||
        item.blend == BlendMode::ADDITIVE || SDL_GetRenderTarget(renderer_))
        return false;
    // textureFor comes first because it creates the cache entry whose opaque flag is read right
    // after it.
    if (!textureFor(item.texture) || !textures_[item.texture->getId()].opaque)
        return false;
    for (const Vertex& v : item.vertices)
        if (v.color.a != 255)
            return false;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_Rect region{0, 0, outW, outH}, bounds;
    if (!pixelBounds(item, bounds) || !SDL_IntersectRect(&region, &bounds, &region))
        return false;
    std::vector<uint8_t> key = maskedKey(item, region);
    // The node's address serves as an identity and is not followed. If another node later gets the
    // same address, the key still decides whether the kept picture fits.
    CachedMesh& entry = meshes_[item.node];
    entry.lastUsed = frame_;
    // A new entry has an empty key, while the key of a shape has at least the region in it, so the
    // first sight of a mesh also lands here.
    if (entry.key != key) {
        // Moving: drawn as triangles until it stops.
        if (entry.texture)
            SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
        entry.key = std::move(key);
        return false;
    }
    if (!entry.texture) {
        // The colours need no correction as in drawMasked: with alpha at 0 or 255, blending onto
        // transparency leaves them as they are.
        std::vector<uint8_t> pixels;
        if (!renderOffscreen({&item}, region, false, pixels))
            return false;
        entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, region.w,
                                          region.h);
        if (!entry.texture)
            return false;
        SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), region.w * 4);
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        // The offscreen pass reset the clip rectangle (there was none).
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    SDL_RenderCopy(renderer_, entry.texture, nullptr, &region);
    return true;
}

// Writes the region, the shape and its masks as one run of bytes, so that equal keys stand for the
// same inputs. An empty result means the picture must not be cached, which is the case when text
// is involved. drawStillMesh uses it as well, for items without masks.
std::vector<uint8_t> SdlRenderer::maskedKey(const DrawItem& item, const SDL_Rect& region) {
    std::vector<uint8_t> key;
    auto put = [&key](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // A false positive of GCC 12 at -O3: it sizes the growing key by an earlier allocation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
        key.insert(key.end(), bytes, bytes + size);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    };
    auto putShape = [&put](const DrawItem& shape) {
        // A texture's id changes with its pixels, so equal ids mean equal pictures.
        unsigned long long id = shape.texture ? shape.texture->getId() : 0;
        // An id of 0 stands for a shape without a texture.
        put(&id, sizeof id);
        int blend = static_cast<int>(shape.blend);
        put(&blend, sizeof blend);
        size_t count = shape.vertices.size();
        // The counts of vertices and of stencil items are part of the key so that the bytes of one
        // shape cannot be read as belonging to the next.
        put(&count, sizeof count);
        for (const Vertex& v : shape.vertices) {
            // The values are picked out one by one instead of copying the whole struct, whose
            // padding bytes, if it has such, could differ between equal vertices.
            float numbers[4] = {v.x, v.y, v.u, v.v};
            put(numbers, sizeof numbers);
            uint8_t colour[4] = {v.color.r, v.color.g, v.color.b, v.color.a};
            put(colour, sizeof colour);
        }
    };
    if (item.kind != DrawItem::Kind::SHAPE)
        return {};
    put(&region, sizeof region);
    putShape(item);
    for (const auto& mask : item.masks) {
        for (const DrawItem& s : mask->stencil)
            if (s.kind != DrawItem::Kind::SHAPE)
                return {};
        float threshold = mask->alphaThreshold;
        put(&threshold, sizeof threshold);
        uint8_t inverted = mask->inverted ? 1 : 0;
        put(&inverted, 1);
        size_t count = mask->stencil.size();
        put(&count, sizeof count);
        for (const DrawItem& s : mask->stencil) putShape(s);
    }
    return key;
}

// Draws the vertices as a list of triangles. Leftover vertices that do not complete a triangle are
// dropped: 8 vertices draw as 6.
void SdlRenderer::drawShape(const DrawItem& item) {
    size_t count = item.vertices.size() - item.vertices.size() % 3;
    if (count == 0)
        return;
    SDL_Texture* texture = nullptr;
    if (item.texture) {
        texture = textureFor(item.texture);
        if (!texture)
            return;  // a picture without pixels draws nothing
        CachedTexture& entry = textures_[item.texture->getId()];
        // An opaque picture drawn opaquely replaces what is below it: no blending needed.
        bool replaces = entry.opaque && item.blend != BlendMode::ADDITIVE;
        for (size_t i = 0; replaces && i < count; ++i) replaces = item.vertices[i].color.a == 255;
        // The mode set here also steers copyInParts, which reads it back and splits a picture when
        // it is to be blended.
        SDL_SetTextureBlendMode(texture, replaces ? SDL_BLENDMODE_NONE : blendMode(item.blend));
        // These two tell copyInParts which picture lies behind the SDL texture. They are cleared
        // after drawing because text masks take the same route through drawTriangles without a
        // Texture2D, and must not be taken for the last picture.
        drawing_ = item.texture;
        drawingEntry_ = &entry;
    } else {
        // Without a texture, SDL takes the blend mode from the renderer, for filled rectangles and
        // for geometry alike.
        SDL_SetRenderDrawBlendMode(renderer_, blendMode(item.blend));
    }
    // The buffer is a member so that its memory is reused from shape to shape.
    vertices_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = item.vertices[i];
        vertices_[i].position = mapping_.toPixel(Vec2(v.x, v.y));
        vertices_[i].color = toSdl(v.color);
        vertices_[i].tex_coord = SDL_FPoint{v.u, v.v};
    }
    drawTriangles(texture, vertices_.data(), count);
    drawing_ = nullptr;
    drawingEntry_ = nullptr;
}

void SdlRenderer::drawTriangles(SDL_Texture* texture, const SDL_Vertex* vertices, size_t count) {
    // Runs of triangles go to the geometry call together; a quad that is a plain rectangle on
    // screen is copied (or filled) instead, in its place in the order, which is both exact at
    // its edges and far cheaper than rasterising its two triangles.
    size_t run = 0;
    // Draws the vertices from run up to end, if there are any. The caller moves run forward past
    // each rectangle.
    auto flush = [&](size_t end) {
        if (end <= run)
            return;
        if (texture && splitLargeTriangles(vertices + run, end - run, split_))
            SDL_RenderGeometry(renderer_, texture, split_.data(), static_cast<int>(split_.size()), nullptr, 0);
        else
            SDL_RenderGeometry(renderer_, texture, vertices + run, static_cast<int>(end - run), nullptr, 0);
    };
    RectangleCopy copy;
    // Quads are looked for at multiples of six vertices. With 15 vertices of which the second six
    // are a rectangle, flush(6) draws the first two triangles, the rectangle follows, run becomes
    // 12, and the last flush draws the remaining triangle. Flushing before the rectangle keeps the
    // drawing order, which blending depends on.
    for (size_t i = 0; i + 6 <= count; i += 6) {
        if (asRectangle(texture, vertices + i, copy)) {
            flush(i);
            drawRectangle(texture, vertices[i].color, copy);
            run = i + 6;
        }
    }
    flush(count);
}

// Needs six vertices in screen pixels. False means the quad must be drawn as triangles. True fills
// out, where a destination of width or height 0 means that there is nothing to draw, and source
// and flip are then not worked out.
bool SdlRenderer::asRectangle(SDL_Texture* texture, const SDL_Vertex* quad, RectangleCopy& out) const {
    // The layout of a quad as the nodes list it: (bl, br, tr) and (bl, tr, tl).
    const SDL_Vertex &bl = quad[0], &br = quad[1], &tr = quad[2], &tl = quad[5];
    if (!sameVertex(quad[3], bl) || !sameVertex(quad[4], tr) || !sameColour(bl.color, br.color) ||
        !sameColour(bl.color, tr.color) || !sameColour(bl.color, tl.color))
        return false;
    // Axis-aligned and unrotated on screen, the picture too: x and u change only along the
    // bottom and top edges, y and v only along the sides.
    if (bl.position.y != br.position.y || tl.position.y != tr.position.y || bl.position.x != tl.position.x ||
        br.position.x != tr.position.x || bl.tex_coord.y != br.tex_coord.y || tl.tex_coord.y != tr.tex_coord.y ||
        bl.tex_coord.x != tl.tex_coord.x || br.tex_coord.x != tr.tex_coord.x)
        return false;
    // Quads that meet share their edges' coordinates, so they also meet in whole pixels.
    const int xl = coveredFrom(bl.position.x), xr = coveredFrom(br.position.x);
    const int yb = coveredFrom(bl.position.y), yt = coveredFrom(tl.position.y);
    out.destination = SDL_FRect{static_cast<float>(std::min(xl, xr)), static_cast<float>(std::min(yb, yt)),
                                static_cast<float>(std::abs(xr - xl)), static_cast<float>(std::abs(yb - yt))};
    out.flip = SDL_FLIP_NONE;
    if (out.destination.w == 0 || out.destination.h == 0)
        return true;  // covers no pixel centre: nothing to draw
    if (!texture)
        return true;
    int width = 0, height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    // The picture's part to the nearest whole texels (pieces of one picture that meet share
    // their edges here too), flipped where u or v runs against x or y.
    const int ul = static_cast<int>(std::lround(bl.tex_coord.x * static_cast<float>(width)));
    const int ur = static_cast<int>(std::lround(br.tex_coord.x * static_cast<float>(width)));
    const int vb = static_cast<int>(std::lround(bl.tex_coord.y * static_cast<float>(height)));
    const int vt = static_cast<int>(std::lround(tl.tex_coord.y * static_cast<float>(height)));
    // A part narrower than about a texel can round to nothing; a copy would have no source, so the
    // triangles draw it.
    if (ur == ul || vb == vt)
        return false;
    // The picture is flipped when exactly one of the two directions is reversed. If u and x both
    // run backwards, the two cancel out. Upright pictures have v and pixel y both growing
    // downwards, so the vertical test finds no flip for them.
    if ((ur < ul) != (xr < xl))
        out.flip |= SDL_FLIP_HORIZONTAL;
    if ((vb < vt) != (yb < yt))
        out.flip |= SDL_FLIP_VERTICAL;
    out.source = SDL_Rect{std::min(ul, ur), std::min(vb, vt), std::abs(ur - ul), std::abs(vb - vt)};
    return true;
}

// Draws what asRectangle worked out, in one colour, since asRectangle accepts quads whose corners
// agree in colour. Without a texture the fill uses the blend mode that drawShape set on the
// renderer.
void SdlRenderer::drawRectangle(SDL_Texture* texture, const SDL_Color& colour, const RectangleCopy& copy) {
    if (copy.destination.w == 0 || copy.destination.h == 0)
        return;
    if (!texture) {
        SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRectF(renderer_, &copy.destination);
        return;
    }
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    // The software renderer's triangles take the nearest texel; its copies do the same, so that a
    // picture looks alike whichever way it is drawn.
    if (software_)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    if (!copyInParts(texture, colour, copy)) {
        // The software renderer turns every copy "with flips" into a copy through temporary
        // surfaces, even without a flip; a plain copy is a plain blit.
        if (copy.flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, texture, &copy.source, &copy.destination);
        else
            SDL_RenderCopyExF(renderer_, texture, &copy.source, &copy.destination, 0, nullptr,
                              static_cast<SDL_RendererFlip>(copy.flip));
    }
    // The texture is a cached one that later items use as well, so its filter, tint and alpha go
    // back to the values it had after its upload.
    if (software_)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

// Returns true when it has drawn the whole rectangle, false to leave it to a single copy. The
// cells line up with the pixels when the copy is unscaled and unflipped, and a colour with alpha
// below 255 would need blending everywhere.
bool SdlRenderer::copyInParts(SDL_Texture* texture, const SDL_Color& colour, const RectangleCopy& copy) {
    // Blending is most of a software copy's cost, and most of a large picture (the table, the
    // wallpaper's tiles) is opaque: those parts are copied as they are, row by row.
    if (!software_ || !drawing_ || !drawingEntry_ || colour.a != 255 || copy.flip != SDL_FLIP_NONE ||
        copy.destination.w != static_cast<float>(copy.source.w) ||
        copy.destination.h != static_cast<float>(copy.source.h))
        return false;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    // With blending off, one copy is already the plain kind, and additive drawing has to read what
    // is below even under opaque texels.
    if (SDL_GetTextureBlendMode(texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND)
        return false;
    const std::vector<bool>& cells = opaqueCells(copy.source);
    // With no opaque cell, splitting would gain nothing, so no twin is created for such a picture.
    if (std::find(cells.begin(), cells.end(), true) == cells.end())
        return false;
    SDL_Texture* twin = twinFor(*drawingEntry_, *drawing_);
    if (!twin)
        return false;
    // The twin is a texture of its own and does not share the tint that drawRectangle set on the
    // main one. Its alpha needs no setting, as the colour's alpha is 255 here.
    SDL_SetTextureColorMod(twin, colour.r, colour.g, colour.b);
    // Rounded up, so that a remainder gets a cell of its own: 100 texels make 4 columns, the last
    // one 4 texels wide.
    const int columns = (copy.source.w + OPAQUE_CELL - 1) / OPAQUE_CELL;
    const int rows = (copy.source.h + OPAQUE_CELL - 1) / OPAQUE_CELL;
    for (int row = 0; row < rows; ++row) {
        const int y = row * OPAQUE_CELL, h = std::min(OPAQUE_CELL, copy.source.h - y);
        for (int column = 0; column < columns;) {
            const bool opaque = cells[static_cast<size_t>(row * columns + column)];
            // Neighbouring cells of the same kind are joined into one copy, which keeps the number
            // of SDL calls low. Opaque runs come from the twin, the others from the blended
            // texture.
            int end = column + 1;
            while (end < columns && cells[static_cast<size_t>(row * columns + end)] == opaque) ++end;
            const int x = column * OPAQUE_CELL, w = std::min(end * OPAQUE_CELL, copy.source.w) - x;
            const SDL_Rect source{copy.source.x + x, copy.source.y + y, w, h};
            const SDL_FRect destination{copy.destination.x + static_cast<float>(x),
                                        copy.destination.y + static_cast<float>(y), static_cast<float>(w),
                                        static_cast<float>(h)};
            SDL_RenderCopyF(renderer_, opaque ? twin : texture, &source, &destination);
            column = end;
        }
    }
    SDL_SetTextureColorMod(twin, 255, 255, 255);
    return true;
}

// Tells for each cell of the part, row by row, whether its texels are all opaque. The answer is
// stored in the picture's cache entry under the part's rectangle, so the pixels are scanned once
// for each part, and the answers go when release clears the entry. Needs drawing_ and
// drawingEntry_ to be set.
const std::vector<bool>& SdlRenderer::opaqueCells(const SDL_Rect& part) {
    const auto key = std::make_tuple(part.x, part.y, part.w, part.h);
    auto known = drawingEntry_->opaqueCells.find(key);
    if (known != drawingEntry_->opaqueCells.end())
        return known->second;
    const int width = drawing_->getPixelsWide(), height = drawing_->getPixelsHigh();
    const std::vector<uint8_t>& rgba = drawing_->getPixels();
    const int columns = (part.w + OPAQUE_CELL - 1) / OPAQUE_CELL;
    const int rows = (part.h + OPAQUE_CELL - 1) / OPAQUE_CELL;
    std::vector<bool> cells(static_cast<size_t>(columns * rows), false);
    // A part that reaches outside the picture, or a picture with too few bytes, leaves the cells
    // false. copyInParts then declines, and no texel is read out of bounds.
    const bool inside = part.x >= 0 && part.y >= 0 && part.w > 0 && part.h > 0 && part.x + part.w <= width &&
                        part.y + part.h <= height && rgba.size() >= static_cast<size_t>(width) * height * 4;
    for (int row = 0; inside && row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            bool opaque = true;
            const int x0 = part.x + column * OPAQUE_CELL, x1 = std::min(x0 + OPAQUE_CELL, part.x + part.w);
            const int y0 = part.y + row * OPAQUE_CELL, y1 = std::min(y0 + OPAQUE_CELL, part.y + part.h);
            for (int y = y0; opaque && y < y1; ++y) {
                // Points at the alpha byte of the row's first texel and moves on four bytes at a
                // time; the scan of a cell stops at its first translucent texel.
                const uint8_t* texel = rgba.data() + (static_cast<size_t>(y) * width + x0) * 4 + 3;
                for (int x = x0; opaque && x < x1; ++x, texel += 4) opaque = *texel == 255;
            }
            cells[static_cast<size_t>(row * columns + column)] = opaque;
        }
    return drawingEntry_->opaqueCells.emplace(key, std::move(cells)).first->second;
}

// The twin is the same picture in the opaque format with blending off, made the first time a copy
// in parts needs it. If the upload fails, the twin stays null and the next request tries again.
// The entry owns it.
SDL_Texture* SdlRenderer::twinFor(CachedTexture& entry, const Texture2D& texture) {
    if (!entry.twin && (entry.twin = upload(texture, opaqueFormat_))) {
        SDL_SetTextureBlendMode(entry.twin, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(entry.twin, SDL_ScaleModeNearest);
    }
    return entry.twin;
}

// Creates a texture from the picture's RGBA bytes, which are taken as rows of width * 4 without
// gaps. The caller owns the result; null means that SDL could not create it.
SDL_Texture* SdlRenderer::upload(const Texture2D& texture, Uint32 format) {
    const int width = texture.getPixelsWide(), height = texture.getPixelsHigh();
    const std::vector<uint8_t>& rgba = texture.getPixels();
    SDL_Texture* uploaded = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!uploaded) {
        log("Renderer: could not upload a %dx%d texture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    if (format == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(uploaded, nullptr, rgba.data(), width * 4);
    } else {
        // The source's size and pitch serve for the converted pixels too, which holds because the
        // formats the constructor picks take four bytes a pixel, as RGBA32 does.
        std::vector<uint8_t> converted(rgba.size());
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4, format, converted.data(),
                          width * 4);
        SDL_UpdateTexture(uploaded, nullptr, converted.data(), width * 4);
    }
    return uploaded;
}

// Resetting the entry leaves no pointers to destroyed textures behind and also drops the
// remembered opaque cells.
void SdlRenderer::release(CachedTexture& entry) {
    SDL_DestroyTexture(entry.texture);
    if (entry.twin)
        SDL_DestroyTexture(entry.twin);
    entry = CachedTexture{};
}

// Finds or uploads the SDL texture of a picture, which must not be null. The cache keeps
// ownership. A picture whose pixels change gets a new id and so a new entry, and the old one ages
// out in sweepCaches. A failed upload leaves no entry, so the next draw tries again.
SDL_Texture* SdlRenderer::textureFor(const Texture2D* texture) {
    if (!texture->hasPixels())
        return nullptr;
    auto it = textures_.find(texture->getId());
    if (it == textures_.end()) {
        const std::vector<uint8_t>& rgba = texture->getPixels();
        bool opaque = true;
        // The alpha scan runs once for each upload. Its result picks the texture format here, and
        // later tells drawShape and drawStillMesh whether the picture can replace what lies below
        // it.
        for (size_t i = 3; opaque && i < rgba.size(); i += 4) opaque = rgba[i] == 255;
        SDL_Texture* uploaded = upload(*texture, opaque ? opaqueFormat_ : alphaFormat_);
        if (!uploaded)
            return nullptr;
        SDL_SetTextureScaleMode(uploaded, SDL_ScaleModeLinear);
        it = textures_.emplace(texture->getId(), CachedTexture{uploaded, 0, opaque, nullptr, {}}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
}

// Draws the shadow, the outline and the fill in that order, so that each lies over the one before.
// They are white masks tinted as they are drawn, so a change of colour needs no new raster.
void SdlRenderer::drawText(const DrawItem& item) {
    const TextDrawInfo* info = item.text.get();
    if (!info || info->lines.empty())
        return;
    // Rasterised at the size the text has on screen, so it is as sharp as the display allows.
    const AffineTransform& t = item.nodeToWorld;
    // The length of (c, d) is not changed by rotation, so a label that turns keeps its raster. A
    // length of 1.5 with a mapping scale of 2 gives 3 pixels a point.
    float scale = std::hypot(t.c, t.d) * mapping_.scaleY;
    // Written as a negated comparison so that a scale that is not a number is turned away as well.
    if (!(scale * info->font.size >= 1))
        return;  // too small to see
    const CachedText* text = textFor(*info, item.size, scale);
    if (!text || !text->fill)
        return;
    // The text colour's alpha fades the shadow and the outline too, so that a label fades as a
    // whole.
    uint8_t opacity = info->color.a;
    if (info->shadow) {
        // An outlined text casts the shadow of its wider outline shape.
        SDL_Texture* shape = text->outline ? text->outline : text->fill;
        drawTextMask(shape, *text, item, Vec2(info->shadowOffset.width, info->shadowOffset.height),
                     withOpacity(info->shadowColor, opacity));
    }
    if (text->outline)
        drawTextMask(text->outline, *text, item, Vec2::ZERO, withOpacity(info->outlineColor, opacity));
    drawTextMask(text->fill, *text, item, Vec2::ZERO, info->color);
}

// Places a mask as a quad over the label. The mask's pixel offsets are divided by the scale it was
// rasterised at, not the exact current one, to get back to points: left at -2 with scale 2 is one
// point left of the box. The offset is added after the label's transform, so a shadow's direction
// does not turn with the label.
void SdlRenderer::drawTextMask(SDL_Texture* mask, const CachedText& text, const DrawItem& item,
                               const Vec2& worldOffset, const Color4B& color) {
    // The block's corners in the label's own space (points, y up from the box's bottom).
    float x0 = text.left / text.scale, x1 = (text.left + static_cast<float>(text.width)) / text.scale;
    float yTop = item.size.height - text.top / text.scale;
    float yBottom = item.size.height - (text.top + static_cast<float>(text.height)) / text.scale;
    auto corner = [&](float x, float y, float u, float v) {
        SDL_Vertex vertex;
        vertex.position = mapping_.toPixel(item.nodeToWorld.apply(Vec2(x, y)) + worldOffset);
        vertex.color = toSdl(color);
        vertex.tex_coord = SDL_FPoint{u, v};
        return vertex;
    };
    SDL_Vertex tl = corner(x0, yTop, 0, 0), tr = corner(x1, yTop, 1, 0);
    SDL_Vertex bl = corner(x0, yBottom, 0, 1), br = corner(x1, yBottom, 1, 1);
    // This is the corner order asRectangle looks for, so upright text is drawn as a rectangle
    // copy.
    SDL_Vertex quad[6] = {bl, br, tr, bl, tr, tl};
    SDL_SetTextureBlendMode(mask, SDL_BLENDMODE_BLEND);
    drawTriangles(mask, quad, 6);
}

// The key holds what shapes the mask: font, text, alignment, box, outline, line height and the
// rounded scale. Colours are left out because they are applied when drawing. The pointer returned
// stays the cache's, and is used before the sweep at the end of the frame can remove its entry.
const SdlRenderer::CachedText* SdlRenderer::textFor(const TextDrawInfo& info, const Size& box, float scale) {
    long steps = std::lround(scale * SCALE_STEPS);
    std::string joined;
    for (size_t i = 0; i < info.lines.size(); ++i) joined += (i ? "\n" : "") + info.lines[i];
    TextKey key{info.font.name,
                info.font.systemFont,
                info.font.size,
                joined,
                static_cast<int>(info.hAlignment),
                static_cast<int>(info.vAlignment),
                box.width,
                box.height,
                info.outlineSize,
                info.lineHeight,
                steps};
    auto it = texts_.find(key);
    if (it == texts_.end())
        // A text that cannot be drawn is cached too (without textures), so it is not retried
        // every frame.
        it = texts_.emplace(key, rasterise(info, box, static_cast<float>(steps) / SCALE_STEPS, joined)).first;
    it->second.lastUsed = frame_;
    return &it->second;
}

// Lays the lines out in pixels, with y down from the box's top, and renders the fill mask and, if
// wanted, the outline mask. Without a font face the result has no textures. At least one line is
// needed, which drawText checks; the bottom edge below is computed from n - 1.
SdlRenderer::CachedText SdlRenderer::rasterise(const TextDrawInfo& info, const Size& box, float scale,
                                               const std::string& joined) {
    CachedText out;
    out.scale = scale;
    TTF_Font* face =
        fonts_.getFace(TextFont{info.font.name, info.font.size * scale, info.font.systemFont}, joined);
    if (!face)
        return out;

    // An outline that is asked for stays at least one pixel wide: size 1 at scale 0.3 rounds to 0
    // and is raised to 1.
    int outline =
        info.outlineSize > 0 ? std::max(1, static_cast<int>(std::lround(info.outlineSize * scale))) : 0;
    float lineHeight =
        info.lineHeight > 0 ? info.lineHeight * scale : static_cast<float>(TTF_FontLineSkip(face));
    float boxW = box.width * scale, boxH = box.height * scale;
    size_t n = info.lines.size();
    std::vector<std::string> lines(n);
    std::vector<float> xs(n);
    float total = lineHeight * static_cast<float>(n);
    // The offset may be negative when the text is taller than its box: a block of 130 centred in
    // 100 starts at -15, and the mask grows upwards to hold it.
    float top = info.vAlignment == TextVAlignment::TOP      ? 0
                : info.vAlignment == TextVAlignment::CENTER ? (boxH - total) / 2
                                                            : boxH - total;
    float minX = 0, maxX = boxW;
    for (size_t i = 0; i < n; ++i) {
        lines[i] = validUtf8(info.lines[i]);
        int w = 0, h = 0;
        if (!lines[i].empty())
            TTF_SizeUTF8(face, lines[i].c_str(), &w, &h);
        float width = static_cast<float>(w);
        xs[i] = info.hAlignment == TextHAlignment::LEFT     ? 0
                : info.hAlignment == TextHAlignment::CENTER ? (boxW - width) / 2
                                                            : boxW - width;
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i] + width);
    }
    float minY = std::min(0.0f, top);
    // The last line counts with the font's full height, because the line height may be set smaller
    // than the glyphs and would cut them off at the bottom.
    float maxY = std::max(
        boxH, top + lineHeight * static_cast<float>(n - 1) + static_cast<float>(TTF_FontHeight(face)));
    // Room for the outline is added on each side of both masks, so the fill and the outline share
    // one size and origin and can be drawn with the same quad.
    minX -= static_cast<float>(outline);
    minY -= static_cast<float>(outline);
    maxX += static_cast<float>(outline);
    maxY += static_cast<float>(outline);
    out.left = std::floor(minX);
    out.top = std::floor(minY);
    // At least one pixel a side, so that an empty text in an empty box still gives a valid
    // surface.
    out.width = std::clamp(static_cast<int>(std::ceil(maxX - out.left)), 1, MAX_TEXT_PIXELS);
    out.height = std::clamp(static_cast<int>(std::ceil(maxY - out.top)), 1, MAX_TEXT_PIXELS);

    auto renderMask = [&](int outlinePixels) -> SDL_Texture* {
        SDL_Surface* block =
            SDL_CreateRGBSurfaceWithFormat(0, out.width, out.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!block)
            return nullptr;
        TTF_SetFontOutline(face, outlinePixels);
        for (size_t i = 0; i < n; ++i) {
            if (lines[i].empty())
                continue;
            SDL_Surface* glyphs =
                TTF_RenderUTF8_Blended(face, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
            if (!glyphs)
                continue;
            // An outlined glyph is drawn outlinePixels up and to the left of the plain one.
            SDL_Rect at{static_cast<int>(std::lround(xs[i] - out.left)) - outlinePixels,
                        static_cast<int>(std::lround(top + lineHeight * static_cast<float>(i) - out.top)) -
                            outlinePixels,
                        glyphs->w, glyphs->h};
            // Blending lets lines that overlap add up; a plain copy would let the transparent
            // parts of one line erase the glyphs of the line above.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(glyphs, nullptr, block, &at);
            SDL_FreeSurface(glyphs);
        }
        // The measurer shares the face: its widths are those without an outline.
        TTF_SetFontOutline(face, 0);
        whiten(block);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, block);
        SDL_FreeSurface(block);
        if (texture)
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return texture;
    };
    // The outline is rendered once the fill exists, since drawText draws nothing without a fill.
    out.fill = renderMask(0);
    if (outline > 0 && out.fill)
        out.outline = renderMask(outline);
    return out;
}

// Drops entries that have gone unused for more than CACHE_FRAMES frames. As this runs every 60
// frames, an entry may stay up to 59 frames longer. It runs after the queue is drawn, when no
// texture from the caches is still in use by a drawing step.
void SdlRenderer::sweepCaches() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > CACHE_FRAMES) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = masked_.begin(); it != masked_.end();) {
        if (frame_ - it->second.lastUsed > CACHE_FRAMES) {
            SDL_DestroyTexture(it->second.texture);
            it = masked_.erase(it);
        } else {
            ++it;
        }
    }
    // A masked picture served from its cache does not touch the textures it was composed from.
    // They may therefore be dropped here while the picture lives on, and are uploaded again for
    // the next composition.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > CACHE_FRAMES) {
            release(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Erasing a text that could not be drawn also means that it gets another try if it shows up
    // again later.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > CACHE_FRAMES) {
            if (it->second.fill)
                SDL_DestroyTexture(it->second.fill);
            if (it->second.outline)
                SDL_DestroyTexture(it->second.outline);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
