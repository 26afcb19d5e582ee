#include "engine/sdl/SdlRenderer.h"

#include <SDL_ttf.h>
#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Texture2D.h"
#include "engine/sdl/QuadRaster.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "engine/sdl/TriangleSplit.h"

namespace engine {

namespace {

// Caches are swept this often (in frames).
constexpr unsigned int SWEEP_EVERY = 60;
// A text block larger than this (in pixels a side) is cut: no label needs more.
constexpr int MAX_TEXT_PIXELS = 4096;
constexpr float SCALE_STEPS = 256;
// A frame that uploads this many bytes of pictures is taken for a new screen's first.
constexpr size_t NEW_SCREEN_BYTES = 2 * 1024 * 1024;
// A frame whose changes cover more than this share of the window is drawn whole.
constexpr double WHOLE_FRAME_SHARE = 0.5;
// Composed masked pictures kept beyond those of the current frame.
constexpr size_t MAX_MASKED = 64;
// The side of the cells in which copied pictures are told opaque or not, in texels.
constexpr int OPAQUE_CELL = 32;
// Frames running whose first items must have stayed the same before they are kept as a still
// scene, at first and at most.
constexpr unsigned int STILL_FRAMES = 2, MAX_STILL_FRAMES = 64;
// The share of the window the last frame must have drawn for a still scene to be made: it takes a
// window's worth of memory, and pays where frames draw much of the window.
constexpr double STILL_SHARE = 0.125;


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

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlTextMeasurer& fonts)
    : renderer_(renderer), fonts_(fonts) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Window* window = software_ ? SDL_RenderGetWindow(renderer_) : nullptr;
    const Uint32 native = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
    if (native == SDL_PIXELFORMAT_RGB888 || native == SDL_PIXELFORMAT_ARGB8888) {
        opaqueFormat_ = native;
        alphaFormat_ = SDL_PIXELFORMAT_ARGB8888;
    } else if (native == SDL_PIXELFORMAT_BGR888 || native == SDL_PIXELFORMAT_ABGR8888) {
        opaqueFormat_ = native;
        alphaFormat_ = SDL_PIXELFORMAT_ABGR8888;
    }
    // Turned quads are mapped on the CPU where the pictures' words hold alpha in the top byte
    // and the opaque format is the same but for it.
    if (software_) {
        int bpp = 0;
        Uint32 r = 0, g = 0, b = 0, a = 0, opaqueR = 0, opaqueG = 0, opaqueB = 0, opaqueA = 0;
        if (SDL_PixelFormatEnumToMasks(alphaFormat_, &bpp, &r, &g, &b, &a) && bpp == 32 && a == 0xFF000000u &&
            SDL_PixelFormatEnumToMasks(opaqueFormat_, &bpp, &opaqueR, &opaqueG, &opaqueB, &opaqueA) &&
            opaqueR == r && opaqueG == g && opaqueB == b && (opaqueA == 0 || opaqueA == a))
            alphaLayout_ = SDL_AllocFormat(alphaFormat_);
    }
}

SdlRenderer::~SdlRenderer() {
    if (installed_)
        Director::getInstance()->setDrawHook(nullptr);
    for (auto& entry : textures_) release(entry.second);
    for (auto& entry : masked_) SDL_DestroyTexture(entry.second.texture);
    if (turnedPicture_)
        SDL_DestroyTexture(turnedPicture_);
    if (still_.picture)
        SDL_DestroyTexture(still_.picture);
    if (alphaLayout_)
        SDL_FreeFormat(alphaLayout_);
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

void SdlRenderer::install() {
    installed_ = true;
    Director::getInstance()->setDrawHook([this](const RenderQueue& queue) {
        if (software_ && !Director::getInstance()->isWholeFrameAsked() && !SDL_GetRenderTarget(renderer_)) {
            drawChanges(queue);
            return;
        }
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

void SdlRenderer::draw(const RenderQueue& queue) {
    drawFrame(queue, false);
}

void SdlRenderer::drawChanges(const RenderQueue& queue) {
    drawFrame(queue, true);
}

void SdlRenderer::drawFrame(const RenderQueue& queue, bool changesOnly) {
    ++frame_;
    mapping_ = currentMapping();
    clipping_ = false;
    damaged_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const SDL_Rect output{0, 0, outW, outH};

    // Ascending global z (meshes first within one z), visit order otherwise; by pointer to spare
    // the vertex copies.
    const std::vector<const DrawItem*> order = queue.drawOrder();
    const std::vector<uint64_t>& digests = queue.itemDigests();
    std::vector<DrawnItem> now(order.size());
    for (size_t i = 0; i < order.size(); ++i) now[i] = DrawnItem{digests[i], reach(*order[i], output)};

    const bool sameView = drawnValid_ && drawnOutput_.w == outW && drawnOutput_.h == outH &&
                          drawnMapping_.scaleX == mapping_.scaleX && drawnMapping_.scaleY == mapping_.scaleY &&
                          drawnMapping_.offsetX == mapping_.offsetX && drawnMapping_.offsetY == mapping_.offsetY &&
                          drawnMapping_.designHeight == mapping_.designHeight;
    damage_.clear();
    // The first items, when they are the still scene's, are copied from it rather than drawn. A
    // whole frame asked for may come with a new view: the still scene is made again after it.
    if (!changesOnly)
        still_.valid = false;
    const size_t still = changesOnly ? stillItems(order, digests, sameView, output) : 0;
    stillUsed_ = still;
    for (size_t i = 0; i < still; ++i) touch(*order[i]);
    // Over the still scene, a region costs less than the whole frame however large it is.
    const bool partial =
        changesOnly && sameView && findDamage(order, now, output, still > 0 ? 1.0 : WHOLE_FRAME_SHARE, damage_);
    if (!partial) {
        damage_.assign(1, output);
        if (still > 0) {
            SDL_SetTextureBlendMode(still_.picture, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer_, still_.picture, nullptr, nullptr);
        } else if (changesOnly) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, CLEAR_COLOR.r, CLEAR_COLOR.g, CLEAR_COLOR.b, CLEAR_COLOR.a);
            SDL_RenderClear(renderer_);
        }
        for (size_t i = still; i < order.size(); ++i) drawInOrder(*order[i]);
    } else {
        // Each changed region is cleared and drawn again from what reaches into it, clipped to it:
        // the rest of the window keeps the last frame's pixels, which are this frame's too.
        for (const SDL_Rect& region : damage_) {
            damaged_ = true;
            damageRect_ = region;
            clipping_ = false;
            restoreClip();
            if (still > 0) {
                SDL_SetTextureBlendMode(still_.picture, SDL_BLENDMODE_NONE);
                SDL_RenderCopy(renderer_, still_.picture, &region, &region);
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, CLEAR_COLOR.r, CLEAR_COLOR.g, CLEAR_COLOR.b, CLEAR_COLOR.a);
                SDL_RenderFillRect(renderer_, &region);
            }
            for (size_t i = still; i < order.size(); ++i)
                if (SDL_HasIntersection(&now[i].reach, &region))
                    drawInOrder(*order[i]);
        }
        // What stays on screen undrawn is still in use.
        for (const DrawItem* item : order) touch(*item);
    }
    clipping_ = false;
    damaged_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    drawn_ = std::move(now);
    double drawnArea = 0;
    for (const SDL_Rect& r : damage_) drawnArea += static_cast<double>(r.w) * r.h;
    drawnShare_ = output.w > 0 && output.h > 0 ? drawnArea / (static_cast<double>(output.w) * output.h) : 0;
    drawnValid_ = !SDL_GetRenderTarget(renderer_);
    drawnOutput_ = output;
    drawnMapping_ = mapping_;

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
    if (!partial && uploadedThisFrame_ >= NEW_SCREEN_BYTES) {
        // A frame that uploads this much shows a new screen: the pictures of the last one that
        // this one does not draw go now rather than after CACHE_FRAMES, so that two screens'
        // pictures are not held at once.
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.lastUsed != frame_) {
                release(it->second);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    uploadedThisFrame_ = 0;
    if (frame_ % SWEEP_EVERY == 0)
        sweepCaches();
}

size_t SdlRenderer::stillItems(const std::vector<const DrawItem*>& order, const std::vector<uint64_t>& digests,
                               bool sameView, const SDL_Rect& output) {
    // Over a scene that stands still, something turns or pulses (the prize wheel over its screen,
    // the rings over the table): what is drawn below it is the same frame after frame, and is
    // drawn whole once into a picture, the still scene, which each frame then copies where it
    // draws, rather than drawing those items again. Only on the software renderer, into the
    // window: elsewhere drawing costs little.
    if (!software_ || SDL_GetRenderTarget(renderer_) || !sameView) {
        still_.valid = false;
        stillRun_ = 0;
        return 0;
    }
    // The items that are the same as last frame's in the same places, from the first on, and for
    // how many frames running the same ones have been so.
    size_t unchanged = 0;
    while (unchanged < digests.size() && unchanged < drawn_.size() && drawn_[unchanged].digest == digests[unchanged])
        ++unchanged;
    stillRun_ = unchanged > 0 && unchanged == stillCandidate_ ? stillRun_ + 1 : 1;
    stillCandidate_ = unchanged;
    if (still_.valid) {
        const bool holds = still_.digests.size() <= digests.size() &&
                           std::equal(still_.digests.begin(), still_.digests.end(), digests.begin());
        // Made again when more items have stood still for a while (the buttons that went grey as
        // the wheel was flung).
        const bool grows =
            unchanged > still_.digests.size() && unchanged < digests.size() && stillRun_ >= 2 * stillNeeded_;
        if (holds && !grows) {
            still_.lastUsed = frame_;
            return still_.digests.size();
        }
        // A scene that keeps changing low down soon after it was kept is waited for longer each
        // time, so that it is not drawn twice over frame after frame.
        if (!holds) {
            stillChurn_ = frame_ - still_.made < 4 * stillNeeded_ ? stillChurn_ + 1 : 0;
            const unsigned int doublings = std::min(stillChurn_ > 0 ? stillChurn_ - 1 : 0u, 5u);
            stillNeeded_ = std::min(STILL_FRAMES << doublings, MAX_STILL_FRAMES);
        }
        still_.valid = false;
    }
    if (unchanged == 0 || unchanged == digests.size() || stillRun_ < stillNeeded_ ||
        drawnShare_ < STILL_SHARE)
        return 0;
    int pictureW = 0, pictureH = 0;
    if (still_.picture)
        SDL_QueryTexture(still_.picture, nullptr, nullptr, &pictureW, &pictureH);
    if (!still_.picture || pictureW != output.w || pictureH != output.h) {
        if (still_.picture)
            SDL_DestroyTexture(still_.picture);
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        const Uint32 format = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
        still_.picture = format == SDL_PIXELFORMAT_UNKNOWN
                             ? nullptr
                             : SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, output.w, output.h);
        if (!still_.picture)
            return 0;
    }
    if (SDL_SetRenderTarget(renderer_, still_.picture) != 0) {
        SDL_SetRenderTarget(renderer_, nullptr);
        return 0;
    }
    // Drawn as a whole frame is: cleared, then the items unclipped but by their own rectangles.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, CLEAR_COLOR.r, CLEAR_COLOR.g, CLEAR_COLOR.b, CLEAR_COLOR.a);
    SDL_RenderClear(renderer_);
    for (size_t i = 0; i < unchanged; ++i) drawInOrder(*order[i]);
    SDL_SetRenderTarget(renderer_, nullptr);
    clipping_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    still_.digests.assign(digests.begin(), digests.begin() + static_cast<long>(unchanged));
    still_.valid = true;
    still_.lastUsed = still_.made = frame_;
    return unchanged;
}

void SdlRenderer::drawInOrder(const DrawItem& item) {
    applyClip(item);
    if (clipping_ && (clip_.w <= 0 || clip_.h <= 0))
        return;  // clipped away entirely
    if (!item.masks.empty())
        drawMasked(item);
    else if (!item.is3D || !drawStillMesh(item))
        drawItem(item);
}

SDL_Rect SdlRenderer::reach(const DrawItem& item, const SDL_Rect& output) const {
    SDL_Rect bounds{0, 0, 0, 0}, inside{0, 0, 0, 0};
    if (!pixelBounds(item, bounds))
        return inside;
    // A pixel to spare all round: edges are rounded to pixels in more than one way.
    bounds.x -= 1, bounds.y -= 1, bounds.w += 2, bounds.h += 2;
    if (item.clipped) {
        const SDL_Rect clip = clipInPixels(item.clipRect);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds))
            return inside;
    }
    SDL_IntersectRect(&bounds, &output, &inside);
    return inside;
}

bool SdlRenderer::findDamage(const std::vector<const DrawItem*>& order, const std::vector<DrawnItem>& now,
                             const SDL_Rect& output, double wholeShare, std::vector<SDL_Rect>& out) const {
    // Items are matched by their digests: those of the last frame that are gone and the new ones
    // mark where the frame changed. Those that stayed must stay in the same order, or what
    // overlaps among them could change anywhere.
    std::unordered_map<uint64_t, int> before;
    for (const DrawnItem& item : drawn_) ++before[item.digest];
    std::unordered_map<uint64_t, int> kept;
    std::vector<uint64_t> keptNow, keptBefore;
    std::vector<SDL_Rect> changed;
    for (const DrawnItem& item : now) {
        auto it = before.find(item.digest);
        if (it != before.end() && it->second > 0) {
            --it->second;
            ++kept[item.digest];
            keptNow.push_back(item.digest);
        } else if (item.reach.w > 0 && item.reach.h > 0) {
            changed.push_back(item.reach);
        }
    }
    for (const DrawnItem& item : drawn_) {
        auto it = kept.find(item.digest);
        if (it != kept.end() && it->second > 0) {
            --it->second;
            keptBefore.push_back(item.digest);
        } else if (item.reach.w > 0 && item.reach.h > 0) {
            changed.push_back(item.reach);
        }
    }
    if (keptNow != keptBefore)
        return false;
    // Regions that touch are drawn as one. A picture that is scaled as it is copied (or text)
    // may come out a little differently when clipped, so a region takes such an item in whole.
    std::vector<signed char> exact(order.size(), -1);
    for (bool grew = true; grew;) {
        grew = false;
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < changed.size() && !merged; ++i)
                for (size_t j = i + 1; j < changed.size() && !merged; ++j) {
                    SDL_Rect wider = changed[i];
                    wider.x -= 1, wider.y -= 1, wider.w += 2, wider.h += 2;
                    if (SDL_HasIntersection(&wider, &changed[j])) {
                        SDL_UnionRect(&changed[i], &changed[j], &changed[i]);
                        changed.erase(changed.begin() + static_cast<long>(j));
                        merged = true;
                    }
                }
        }
        for (SDL_Rect& region : changed)
            for (size_t i = 0; i < order.size(); ++i) {
                SDL_Rect both;
                if (!SDL_IntersectRect(&now[i].reach, &region, &both) || SDL_RectEquals(&both, &now[i].reach))
                    continue;
                if (exact[i] < 0)
                    exact[i] = isExactWhenClipped(*order[i]) ? 1 : 0;
                if (exact[i] == 0) {
                    SDL_UnionRect(&region, &now[i].reach, &region);
                    grew = true;
                }
            }
    }
    double area = 0;
    for (const SDL_Rect& r : changed) area += static_cast<double>(r.w) * r.h;
    if (area > wholeShare * output.w * output.h)
        return false;
    out = std::move(changed);
    return true;
}

bool SdlRenderer::isExactWhenClipped(const DrawItem& item) const {
    if (item.kind == DrawItem::Kind::TEXT)
        return false;
    if (!item.texture)
        return true;
    auto entry = textures_.find(item.texture->getId());
    if (entry == textures_.end())
        return false;
    // Quads that are rectangles on screen are copied: exact when copied texel for pixel.
    const float w = static_cast<float>(entry->second.width), h = static_cast<float>(entry->second.height);
    const std::vector<Vertex>& v = item.vertices;
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        const SDL_FPoint bl = mapping_.toPixel(Vec2(v[i].x, v[i].y)), br = mapping_.toPixel(Vec2(v[i + 1].x, v[i + 1].y));
        const SDL_FPoint tl = mapping_.toPixel(Vec2(v[i + 5].x, v[i + 5].y));
        if (bl.y != br.y || bl.x != tl.x)
            continue;  // triangles
        const int pixelsWide = std::abs(coveredFrom(br.x) - coveredFrom(bl.x));
        const int pixelsHigh = std::abs(coveredFrom(bl.y) - coveredFrom(tl.y));
        const long texelsWide = std::labs(std::lround(v[i + 1].u * w) - std::lround(v[i].u * w));
        const long texelsHigh = std::labs(std::lround(v[i].v * h) - std::lround(v[i + 5].v * h));
        if (pixelsWide != texelsWide || pixelsHigh != texelsHigh)
            return false;
    }
    return true;
}

void SdlRenderer::touch(const DrawItem& item) {
    if (item.texture) {
        auto it = textures_.find(item.texture->getId());
        if (it != textures_.end())
            it->second.lastUsed = frame_;
    }
    if (item.is3D && item.node) {
        auto it = meshes_.find(item.node);
        if (it != meshes_.end())
            it->second.lastUsed = frame_;
    }
    if (item.kind == DrawItem::Kind::TEXT && item.text) {
        const float scale = std::hypot(item.nodeToWorld.c, item.nodeToWorld.d) * mapping_.scaleY;
        auto it = texts_.find(textKey(*item.text, item.size, scale));
        if (it != texts_.end())
            it->second.lastUsed = frame_;
    }
}

SDL_Rect SdlRenderer::clipInPixels(const Rect& r) const {
    SDL_FPoint topLeft = mapping_.toPixel(Vec2(r.getMinX(), r.getMaxY()));
    SDL_FPoint bottomRight = mapping_.toPixel(Vec2(r.getMaxX(), r.getMinY()));
    int x0 = static_cast<int>(std::floor(topLeft.x)), y0 = static_cast<int>(std::floor(topLeft.y));
    int x1 = static_cast<int>(std::ceil(bottomRight.x)), y1 = static_cast<int>(std::ceil(bottomRight.y));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SdlRenderer::applyClip(const DrawItem& item) {
    const SDL_Rect rect = item.clipped ? clipInPixels(item.clipRect) : SDL_Rect{0, 0, 0, 0};
    if (item.clipped == clipping_ && (!clipping_ || SDL_RectEquals(&rect, &clip_)))
        return;
    clipping_ = item.clipped;
    clip_ = rect;
    restoreClip();
}

void SdlRenderer::restoreClip() {
    // The item's clip rectangle, within the region being drawn again.
    SDL_Rect rect{0, 0, 0, 0};
    if (clipping_ && damaged_)
        SDL_IntersectRect(&clip_, &damageRect_, &rect);
    else if (clipping_)
        rect = clip_;
    else if (damaged_)
        rect = damageRect_;
    else {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    if (rect.w > 0 && rect.h > 0)
        SDL_RenderSetClipRect(renderer_, &rect);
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

void SdlRenderer::drawMasked(const DrawItem& item) {
    int outW = 0, outH = 0;
    if (SDL_GetRenderTarget(renderer_))
        SDL_QueryTexture(SDL_GetRenderTarget(renderer_), nullptr, nullptr, &outW, &outH);
    else
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_Rect region{0, 0, outW, outH};
    SDL_Rect bounds;
    if (!pixelBounds(item, bounds) || !SDL_IntersectRect(&region, &bounds, &region))
        return;
    if (clipping_ && !SDL_IntersectRect(&region, &clip_, &region))
        return;
    // Outside a plain mask's stencil nothing passes, so only its box needs work.
    for (const auto& mask : item.masks) {
        if (mask->inverted)
            continue;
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

    std::vector<uint8_t> key = maskedKey(item, region);
    if (!key.empty()) {
        auto cached = masked_.find(key);
        if (cached != masked_.end()) {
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
        for (size_t i = 3; i < pixels.size(); i += 4) {
            bool inside = static_cast<float>(stencil[i]) > threshold;
            if (inside == mask->inverted)
                pixels[i - 3] = pixels[i - 2] = pixels[i - 1] = pixels[i] = 0;
        }
    }
    // Blending onto transparency premultiplied the colours; straight alpha again for drawing.
    for (size_t i = 0; i < pixels.size(); i += 4) {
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
    restoreClip();
    SDL_RenderCopy(renderer_, result, nullptr, &region);
    if (key.empty())
        SDL_DestroyTexture(result);
    else
        masked_.emplace(std::move(key), CachedMasked{result, frame_});
}

size_t SdlRenderer::getUploadedTextureBytes() const {
    size_t bytes = 0;
    for (const auto& entry : textures_)
        for (const Piece& piece : entry.second.pieces)
            bytes += static_cast<size_t>(piece.area.w) * static_cast<size_t>(piece.area.h) * 4;
    return bytes;
}

// Entries of moving meshes hold a key but no texture, so the size of the map would count too many.
size_t SdlRenderer::getCachedMeshPictureCount() const {
    size_t count = 0;
    for (const auto& entry : meshes_) count += entry.second.texture ? 1 : 0;
    return count;
}

bool SdlRenderer::drawStillMesh(const DrawItem& item) {
    // A mesh costs hundreds of small triangles a frame on the software renderer; the balls at
    // rest (all of them while the player aims) are copies instead. Only meshes of an opaque
    // picture drawn opaquely are kept: their pixels are either covered or not, so the copy is
    // exactly what the triangles draw.
    if (!software_ || clipping_ || item.kind != DrawItem::Kind::SHAPE || !item.node || !item.texture ||
        item.blend == BlendMode::ADDITIVE || SDL_GetRenderTarget(renderer_))
        return false;
    const CachedTexture* picture = entryFor(item.texture);
    if (!picture || !picture->opaque)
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
    CachedMesh& entry = meshes_[item.node];
    entry.lastUsed = frame_;
    if (entry.key != key) {
        // Moving: drawn as triangles until it stops.
        if (entry.texture)
            SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
        entry.key = std::move(key);
        return false;
    }
    if (!entry.texture) {
        std::vector<uint8_t> pixels;
        if (!renderOffscreen({&item}, region, false, pixels))
            return false;
        entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, region.w,
                                          region.h);
        if (!entry.texture)
            return false;
        SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), region.w * 4);
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        // The offscreen pass reset the clip rectangle.
        restoreClip();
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

void SdlRenderer::drawShape(const DrawItem& item) {
    size_t count = item.vertices.size() - item.vertices.size() % 3;
    if (count == 0)
        return;
    SDL_Texture* texture = nullptr;
    if (item.texture) {
        CachedTexture* entry = entryFor(item.texture);
        const Piece* piece = entry ? pieceFor(*entry, *item.texture, item.vertices.data(), count) : nullptr;
        if (!piece)
            return;  // a picture without pixels draws nothing
        texture = piece->texture;
        // An opaque picture drawn opaquely replaces what is below it: no blending needed.
        bool replaces = entry->opaque && item.blend != BlendMode::ADDITIVE;
        for (size_t i = 0; replaces && i < count; ++i) replaces = item.vertices[i].color.a == 255;
        SDL_SetTextureBlendMode(texture, replaces ? SDL_BLENDMODE_NONE : blendMode(item.blend));
        drawingEntry_ = entry;
        drawingPiece_ = piece;
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, blendMode(item.blend));
    }
    vertices_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = item.vertices[i];
        vertices_[i].position = mapping_.toPixel(Vec2(v.x, v.y));
        vertices_[i].color = toSdl(v.color);
        vertices_[i].tex_coord = SDL_FPoint{v.u, v.v};
    }
    drawTriangles(texture, vertices_.data(), count);
    drawingEntry_ = nullptr;
    drawingPiece_ = nullptr;
}

void SdlRenderer::drawTriangles(SDL_Texture* texture, const SDL_Vertex* vertices, size_t count) {
    // Runs of triangles go to the geometry call together; a quad that is a plain rectangle on
    // screen is copied (or filled) instead, in its place in the order, which is both exact at
    // its edges and far cheaper than rasterising its two triangles.
    size_t run = 0;
    auto flush = [&](size_t end) {
        if (end <= run)
            return;
        const SDL_Vertex* triangles = vertices + run;
        size_t n = end - run;
        if (texture && splitLargeTriangles(triangles, n, split_)) {
            triangles = split_.data();
            n = split_.size();
        }
        if (drawingPiece_ && texture == drawingPiece_->texture &&
            (drawingPiece_->area.w != drawingEntry_->width || drawingPiece_->area.h != drawingEntry_->height)) {
            // The coordinates are the whole picture's; the piece holds a part of it.
            inPiece_.assign(triangles, triangles + n);
            for (SDL_Vertex& v : inPiece_) v.tex_coord = pieceCoordinate(v.tex_coord);
            triangles = inPiece_.data();
        }
        SDL_RenderGeometry(renderer_, texture, triangles, static_cast<int>(n), nullptr, 0);
    };
    RectangleCopy copy;
    for (size_t i = 0; i + 6 <= count; i += 6) {
        if (asRectangle(texture, vertices + i, copy)) {
            flush(i);
            drawRectangle(texture, vertices[i].color, copy);
            run = i + 6;
        } else if (texture && alphaLayout_ && cpuMapping_) {
            flush(i);
            run = i;
            if (drawTurnedQuad(texture, vertices + i))
                run = i + 6;
        }
    }
    flush(count);
}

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
    // In the whole picture's texels (a piece's own are taken where it is copied).
    int width = 0, height = 0;
    if (drawingPiece_ && texture == drawingPiece_->texture)
        width = drawingEntry_->width, height = drawingEntry_->height;
    else
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    // The picture's part to the nearest whole texels (pieces of one picture that meet share
    // their edges here too), flipped where u or v runs against x or y.
    const int ul = static_cast<int>(std::lround(bl.tex_coord.x * static_cast<float>(width)));
    const int ur = static_cast<int>(std::lround(br.tex_coord.x * static_cast<float>(width)));
    const int vb = static_cast<int>(std::lround(bl.tex_coord.y * static_cast<float>(height)));
    const int vt = static_cast<int>(std::lround(tl.tex_coord.y * static_cast<float>(height)));
    if (ur == ul || vb == vt)
        return false;
    if ((ur < ul) != (xr < xl))
        out.flip |= SDL_FLIP_HORIZONTAL;
    if ((vb < vt) != (yb < yt))
        out.flip |= SDL_FLIP_VERTICAL;
    out.source = SDL_Rect{std::min(ul, ur), std::min(vb, vt), std::abs(ur - ul), std::abs(vb - vt)};
    return true;
}

bool SdlRenderer::drawTurnedQuad(SDL_Texture* texture, const SDL_Vertex* quad) {
    // The layout of a quad as the nodes list it, in one colour.
    const SDL_Vertex &bl = quad[0], &br = quad[1], &tr = quad[2], &tl = quad[5];
    if (!sameVertex(quad[3], bl) || !sameVertex(quad[4], tr) || !sameColour(bl.color, br.color) ||
        !sameColour(bl.color, tr.color) || !sameColour(bl.color, tl.color))
        return false;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint32 format = 0;
    int access = 0, width = 0, height = 0;
    if (SDL_GetTextureBlendMode(texture, &blend) != 0 ||
        (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_ADD) ||
        SDL_QueryTexture(texture, &format, &access, &width, &height) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        (format != alphaFormat_ && format != opaqueFormat_))
        return false;
    RasterPicture picture;
    picture.width = width;
    picture.height = height;
    picture.opaque = format != alphaFormat_;
    if (drawingPiece_ && texture == drawingPiece_->texture) {
        // The coordinates are the whole picture's; the piece holds a part of it.
        width = drawingEntry_->width, height = drawingEntry_->height;
        picture.originX = drawingPiece_->area.x, picture.originY = drawingPiece_->area.y;
    }
    RasterQuad raster;
    const SDL_Vertex* corners[4] = {&bl, &br, &tr, &tl};
    for (int i = 0; i < 4; ++i) {
        raster.position[i] = corners[i]->position;
        raster.texel[i] = SDL_FPoint{corners[i]->tex_coord.x * static_cast<float>(width),
                                     corners[i]->tex_coord.y * static_cast<float>(height)};
    }
    // Only what the target and its clip rectangle let through is mapped.
    SDL_Rect area = quadBounds(raster), output{0, 0, 0, 0};
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
        SDL_QueryTexture(target, nullptr, nullptr, &output.w, &output.h);
    else
        SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&area, &output, &area) ||
        (SDL_RenderIsClipEnabled(renderer_) && !SDL_IntersectRect(&area, &clip, &area)))
        return true;  // nothing of it shows
    int pictureW = 0, pictureH = 0;
    if (turnedPicture_)
        SDL_QueryTexture(turnedPicture_, nullptr, nullptr, &pictureW, &pictureH);
    if (!turnedPicture_ || pictureW < area.w || pictureH < area.h) {
        if (turnedPicture_)
            SDL_DestroyTexture(turnedPicture_);
        turnedPicture_ = SDL_CreateTexture(renderer_, alphaFormat_, SDL_TEXTUREACCESS_STREAMING,
                                           std::max(area.w, pictureW), std::max(area.h, pictureH));
        if (!turnedPicture_)
            return false;
    }
    turnedUsed_ = frame_;
    void* texels = nullptr;
    void* pixels = nullptr;
    int texelPitch = 0, pixelPitch = 0;
    const SDL_Rect part{0, 0, area.w, area.h};
    if (SDL_LockTexture(texture, nullptr, &texels, &texelPitch) != 0)
        return false;
    bool drawn = false;
    if (SDL_LockTexture(turnedPicture_, &part, &pixels, &pixelPitch) == 0) {
        picture.pixels = static_cast<const Uint32*>(texels);
        picture.pitch = texelPitch / 4;
        const SDL_Color& c = bl.color;
        drawn = rasteriseQuad(raster, picture, SDL_MapRGBA(alphaLayout_, c.r, c.g, c.b, c.a), area,
                              static_cast<Uint32*>(pixels), pixelPitch / 4);
        SDL_UnlockTexture(turnedPicture_);
    }
    SDL_UnlockTexture(texture);
    if (!drawn)
        return false;
    // Transparent where the quad does not cover: an opaque picture that replaces what is below
    // it replaces it just where it covers.
    SDL_SetTextureBlendMode(turnedPicture_, blend == SDL_BLENDMODE_ADD ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, turnedPicture_, &part, &area);
    return true;
}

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
        const SDL_Rect source = inPiece(texture, copy.source);
        if (copy.flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, texture, &source, &copy.destination);
        else
            SDL_RenderCopyExF(renderer_, texture, &source, &copy.destination, 0, nullptr,
                              static_cast<SDL_RendererFlip>(copy.flip));
    }
    if (software_)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

bool SdlRenderer::copyInParts(SDL_Texture* texture, const SDL_Color& colour, const RectangleCopy& copy) {
    // Blending is most of a software copy's cost, and most of a large picture (the table, the
    // wallpaper's tiles) is opaque: those parts are copied as they are, row by row.
    if (!software_ || !drawingEntry_ || drawingEntry_->opaqueTexels.empty() || colour.a != 255 ||
        copy.flip != SDL_FLIP_NONE || copy.destination.w != static_cast<float>(copy.source.w) ||
        copy.destination.h != static_cast<float>(copy.source.h))
        return false;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    if (SDL_GetTextureBlendMode(texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND)
        return false;
    const std::vector<bool>& cells = opaqueCells(copy.source);
    if (std::find(cells.begin(), cells.end(), true) == cells.end())
        return false;
    const int columns = (copy.source.w + OPAQUE_CELL - 1) / OPAQUE_CELL;
    const int rows = (copy.source.h + OPAQUE_CELL - 1) / OPAQUE_CELL;
    // The runs do not overlap, so their order does not count: the opaque ones first, unblended,
    // then the others, so that the picture's blend mode changes twice.
    for (const bool opaquePass : {true, false}) {
        SDL_SetTextureBlendMode(texture, opaquePass ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        for (int row = 0; row < rows; ++row) {
            const int y = row * OPAQUE_CELL, h = std::min(OPAQUE_CELL, copy.source.h - y);
            for (int column = 0; column < columns;) {
                const bool opaque = cells[static_cast<size_t>(row * columns + column)];
                int end = column + 1;
                while (end < columns && cells[static_cast<size_t>(row * columns + end)] == opaque) ++end;
                const int x = column * OPAQUE_CELL, w = std::min(end * OPAQUE_CELL, copy.source.w) - x;
                column = end;
                if (opaque != opaquePass)
                    continue;
                const SDL_Rect source = inPiece(texture, SDL_Rect{copy.source.x + x, copy.source.y + y, w, h});
                const SDL_FRect destination{copy.destination.x + static_cast<float>(x),
                                            copy.destination.y + static_cast<float>(y), static_cast<float>(w),
                                            static_cast<float>(h)};
                SDL_RenderCopyF(renderer_, texture, &source, &destination);
            }
        }
    }
    return true;
}

const std::vector<bool>& SdlRenderer::opaqueCells(const SDL_Rect& part) {
    const auto key = std::make_tuple(part.x, part.y, part.w, part.h);
    auto known = drawingEntry_->opaqueCells.find(key);
    if (known != drawingEntry_->opaqueCells.end())
        return known->second;
    const int width = drawingEntry_->width, height = drawingEntry_->height;
    const std::vector<uint64_t>& bits = drawingEntry_->opaqueTexels;
    const int columns = (part.w + OPAQUE_CELL - 1) / OPAQUE_CELL;
    const int rows = (part.h + OPAQUE_CELL - 1) / OPAQUE_CELL;
    std::vector<bool> cells(static_cast<size_t>(columns * rows), false);
    const bool inside =
        part.x >= 0 && part.y >= 0 && part.w > 0 && part.h > 0 && part.x + part.w <= width && part.y + part.h <= height;
    for (int row = 0; inside && row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            bool opaque = true;
            const int x0 = part.x + column * OPAQUE_CELL, x1 = std::min(x0 + OPAQUE_CELL, part.x + part.w);
            const int y0 = part.y + row * OPAQUE_CELL, y1 = std::min(y0 + OPAQUE_CELL, part.y + part.h);
            for (int y = y0; opaque && y < y1; ++y)
                for (int x = x0; opaque && x < x1; ++x) {
                    const size_t texel = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                    opaque = (bits[texel / 64] >> (texel % 64) & 1) != 0;
                }
            cells[static_cast<size_t>(row * columns + column)] = opaque;
        }
    return drawingEntry_->opaqueCells.emplace(key, std::move(cells)).first->second;
}

SDL_Texture* SdlRenderer::upload(std::vector<uint8_t>& rgba, int width, int height, Uint32 format) {
    if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;  // pixels that could not be decoded again (logged)
    // Streaming where turned quads are mapped on the CPU: its texels are read where they are.
    SDL_Texture* uploaded = SDL_CreateTexture(
        renderer_, format, alphaLayout_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!uploaded) {
        log("Renderer: could not upload a %dx%d texture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    uploadedThisFrame_ += static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // The window's formats are RGBA's bytes as they are, or with red and blue swapped: converted
    // in place, with no copy of the picture beside it.
    const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    const bool asIs = format == SDL_PIXELFORMAT_RGBA32 || (little && format == SDL_PIXELFORMAT_BGR888);
    const bool swapped = format == SDL_PIXELFORMAT_BGRA32 || (little && format == SDL_PIXELFORMAT_RGB888);
    if (swapped)
        for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    if (asIs || swapped) {
        SDL_UpdateTexture(uploaded, nullptr, rgba.data(), width * 4);
    } else {
        std::vector<uint8_t> converted(rgba.size());
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4, format, converted.data(),
                          width * 4);
        SDL_UpdateTexture(uploaded, nullptr, converted.data(), width * 4);
    }
    return uploaded;
}

void SdlRenderer::release(CachedTexture& entry) {
    for (Piece& piece : entry.pieces) SDL_DestroyTexture(piece.texture);
    entry = CachedTexture{};
}

SdlRenderer::CachedTexture* SdlRenderer::entryFor(const Texture2D* texture) {
    if (!texture->hasPixels())
        return nullptr;
    auto it = textures_.find(texture->getId());
    if (it == textures_.end()) {
        const int width = texture->getPixelsWide(), height = texture->getPixelsHigh();
        const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
        CachedTexture entry;
        entry.width = width;
        entry.height = height;
        entry.opaque = true;
        // Where the texels are opaque, for the software renderer's unblended copies.
        auto markOpaque = [&](size_t from, size_t count) {
            if (entry.opaqueTexels.empty())
                entry.opaqueTexels.assign((texels + 63) / 64, 0);
            for (size_t texel = from; texel < from + count; ++texel)
                entry.opaqueTexels[texel / 64] |= uint64_t{1} << (texel % 64);
        };
        std::vector<uint8_t> rgba;
        if (const RunLengthPicture* runs = texture->getCompressed()) {
            runs->forEachRun([&](int, int, const RunLengthPicture::Run& run) {
                entry.opaque = entry.opaque && RunLengthPicture::alphaOf(run) == 255;
            });
            if (software_ && !entry.opaque)
                runs->forEachRun([&](int y, int x, const RunLengthPicture::Run& run) {
                    if (RunLengthPicture::alphaOf(run) == 255)
                        markOpaque(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x),
                                   run.length);
                });
            entry.pieced = texels * 4 > piecedUploadBytes_;
            if (!entry.pieced)
                rgba = runs->cut(0, 0, width, height);
        } else {
            // The texture gives its pixels away when it can decode them again: they live on in
            // the uploaded picture only.
            rgba = const_cast<Texture2D*>(texture)->takePixels();
            if (rgba.size() < texels * 4)
                return nullptr;  // could not be decoded again (logged)
            for (size_t i = 3; entry.opaque && i < rgba.size(); i += 4) entry.opaque = rgba[i] == 255;
            for (size_t texel = 0; software_ && !entry.opaque && texel < texels;) {
                size_t end = texel;
                while (end < texels && rgba[end * 4 + 3] == 255) ++end;
                if (end > texel)
                    markOpaque(texel, end - texel);
                texel = end + 1;
            }
        }
        if (!entry.pieced) {
            Piece whole;
            whole.area = SDL_Rect{0, 0, width, height};
            whole.texture = upload(rgba, width, height, entry.opaque ? opaqueFormat_ : alphaFormat_);
            if (!whole.texture)
                return nullptr;
            SDL_SetTextureScaleMode(whole.texture, SDL_ScaleModeLinear);
            entry.pieces.push_back(whole);
        }
        it = textures_.emplace(texture->getId(), std::move(entry)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

const SdlRenderer::Piece* SdlRenderer::pieceFor(CachedTexture& entry, const Texture2D& texture,
                                                const Vertex* vertices, size_t count) {
    const RunLengthPicture* runs = texture.getCompressed();
    if (!entry.pieced || !runs)
        return entry.pieces.empty() ? nullptr : &entry.pieces.front();
    // The texels the vertices reach, with a texel to spare all round (a filtering renderer reads
    // the neighbours), within the picture.
    float minU = vertices[0].u, maxU = minU, minV = vertices[0].v, maxV = minV;
    for (size_t i = 1; i < count; ++i) {
        minU = std::min(minU, vertices[i].u), maxU = std::max(maxU, vertices[i].u);
        minV = std::min(minV, vertices[i].v), maxV = std::max(maxV, vertices[i].v);
    }
    const float w = static_cast<float>(entry.width), h = static_cast<float>(entry.height);
    if (minU < 0 || minV < 0 || maxU > 1 || maxV > 1) {
        // Coordinates beyond the picture (a mesh's): the renderer's own way with them needs it whole.
        minU = minV = 0;
        maxU = maxV = 1;
    }
    const int x0 = std::clamp(static_cast<int>(std::floor(minU * w)) - 1, 0, entry.width);
    const int y0 = std::clamp(static_cast<int>(std::floor(minV * h)) - 1, 0, entry.height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(maxU * w)) + 2, 0, entry.width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(maxV * h)) + 2, 0, entry.height);
    SDL_Rect needed{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    for (const Piece& piece : entry.pieces) {
        SDL_Rect both;
        if (SDL_IntersectRect(&piece.area, &needed, &both) && SDL_RectEquals(&both, &needed))
            return &piece;
    }
    // A new piece, taking in those it overlaps.
    for (auto it = entry.pieces.begin(); it != entry.pieces.end();) {
        if (SDL_HasIntersection(&it->area, &needed)) {
            SDL_UnionRect(&it->area, &needed, &needed);
            SDL_DestroyTexture(it->texture);
            entry.pieces.erase(it);
            it = entry.pieces.begin();  // the grown piece may reach others
        } else {
            ++it;
        }
    }
    std::vector<uint8_t> rgba = runs->cut(needed.x, needed.y, needed.w, needed.h);
    Piece piece;
    piece.area = needed;
    piece.texture = upload(rgba, needed.w, needed.h, entry.opaque ? opaqueFormat_ : alphaFormat_);
    if (!piece.texture)
        return nullptr;
    SDL_SetTextureScaleMode(piece.texture, SDL_ScaleModeLinear);
    entry.pieces.push_back(piece);
    return &entry.pieces.back();
}

SDL_FPoint SdlRenderer::pieceCoordinate(const SDL_FPoint& whole) const {
    const SDL_Rect& area = drawingPiece_->area;
    const float w = static_cast<float>(drawingEntry_->width), h = static_cast<float>(drawingEntry_->height);
    if (software_) {
        // The software renderer takes a vertex's texel as its coordinate times the size, cut to a
        // whole number: the same texel of the piece, in the middle of it.
        const int u = static_cast<int>(whole.x * w), v = static_cast<int>(whole.y * h);
        return SDL_FPoint{(static_cast<float>(u - area.x) + 0.5f) / static_cast<float>(area.w),
                          (static_cast<float>(v - area.y) + 0.5f) / static_cast<float>(area.h)};
    }
    return SDL_FPoint{(whole.x * w - static_cast<float>(area.x)) / static_cast<float>(area.w),
                      (whole.y * h - static_cast<float>(area.y)) / static_cast<float>(area.h)};
}

SDL_Rect SdlRenderer::inPiece(SDL_Texture* texture, SDL_Rect part) const {
    if (drawingPiece_ && texture == drawingPiece_->texture) {
        part.x -= drawingPiece_->area.x;
        part.y -= drawingPiece_->area.y;
    }
    return part;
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

SdlRenderer::TextKey SdlRenderer::textKey(const TextDrawInfo& info, const Size& box, float scale) {
    std::string joined;
    for (size_t i = 0; i < info.lines.size(); ++i) joined += (i ? "\n" : "") + info.lines[i];
    return TextKey{info.font.name,
                   info.font.systemFont,
                   info.font.size,
                   joined,
                   static_cast<int>(info.hAlignment),
                   static_cast<int>(info.vAlignment),
                   box.width,
                   box.height,
                   info.outlineSize,
                   info.lineHeight,
                   std::lround(scale * SCALE_STEPS)};
}

const SdlRenderer::CachedText* SdlRenderer::textFor(const TextDrawInfo& info, const Size& box, float scale) {
    TextKey key = textKey(info, box, scale);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        // A text that cannot be drawn is cached too (without textures), so it is not retried
        // every frame.
        const float steps = static_cast<float>(std::get<10>(key));
        const std::string joined = std::get<3>(key);
        it = texts_.emplace(std::move(key), rasterise(info, box, steps / SCALE_STEPS, joined)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

SdlRenderer::CachedText SdlRenderer::rasterise(const TextDrawInfo& info, const Size& box, float scale,
                                               const std::string& joined) {
    CachedText out;
    out.scale = scale;
    TTF_Font* face =
        fonts_.getFace(TextFont{info.font.name, info.font.size * scale, info.font.systemFont}, joined);
    if (!face)
        return out;

    int outline =
        info.outlineSize > 0 ? std::max(1, static_cast<int>(std::lround(info.outlineSize * scale))) : 0;
    float lineHeight =
        info.lineHeight > 0 ? info.lineHeight * scale : static_cast<float>(TTF_FontLineSkip(face));
    float boxW = box.width * scale, boxH = box.height * scale;
    size_t n = info.lines.size();
    std::vector<std::string> lines(n);
    std::vector<float> xs(n);
    float total = lineHeight * static_cast<float>(n);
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
    float maxY = std::max(
        boxH, top + lineHeight * static_cast<float>(n - 1) + static_cast<float>(TTF_FontHeight(face)));
    minX -= static_cast<float>(outline);
    minY -= static_cast<float>(outline);
    maxX += static_cast<float>(outline);
    maxY += static_cast<float>(outline);
    out.left = std::floor(minX);
    out.top = std::floor(minY);
    out.width = std::clamp(static_cast<int>(std::ceil(maxX - out.left)), 1, MAX_TEXT_PIXELS);
    out.height = std::clamp(static_cast<int>(std::ceil(maxY - out.top)), 1, MAX_TEXT_PIXELS);

    auto renderMask = [&](int outlinePixels) -> SDL_Texture* {
        // In the pictures' own layout where turned quads are mapped on the CPU (labels turn with
        // the prize wheel), so that its texels can be read.
        const Uint32 layout = alphaLayout_ ? alphaFormat_ : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, out.width, out.height, 32, layout);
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
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(glyphs, nullptr, block, &at);
            SDL_FreeSurface(glyphs);
        }
        // The measurer shares the face: its widths are those without an outline.
        TTF_SetFontOutline(face, 0);
        whiten(block);
        SDL_Texture* texture = nullptr;
        if (alphaLayout_) {
            texture = SDL_CreateTexture(renderer_, layout, SDL_TEXTUREACCESS_STREAMING, out.width, out.height);
            if (texture) {
                SDL_UpdateTexture(texture, nullptr, block->pixels, block->pitch);
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            }
        } else {
            texture = SDL_CreateTextureFromSurface(renderer_, block);
        }
        SDL_FreeSurface(block);
        if (texture)
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return texture;
    };
    out.fill = renderMask(0);
    if (outline > 0 && out.fill)
        out.outline = renderMask(outline);
    return out;
}

void SdlRenderer::sweepCaches() {
    if (still_.picture && frame_ - still_.lastUsed > CACHE_FRAMES) {
        SDL_DestroyTexture(still_.picture);
        still_ = StillScene{};
    }
    if (turnedPicture_ && frame_ - turnedUsed_ > CACHE_FRAMES) {
        SDL_DestroyTexture(turnedPicture_);
        turnedPicture_ = nullptr;
    }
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
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > CACHE_FRAMES) {
            release(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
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
