#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Node;
class RenderQueue;
class SdlTextMeasurer;
class Texture2D;
struct DrawItem;
struct Vertex;
struct TextDrawInfo;

// Draws each frame's render queue through an SDL_Renderer: items by ascending global z (visit
// order within one z), triangles with SDL_RenderGeometry in the GL view's design-to-pixel mapping,
// clip rectangles as SDL clip rectangles. 3D items come before the 2D items of their global z,
// back to front. Items under clipping nodes are masked on the CPU (the software renderer has no
// custom blending): the item and each stencil are drawn into offscreen targets, read back, and
// the item's pixels kept where every mask passes. Textures are uploaded on first use and labels are
// rasterised with SDL_ttf (in the measurer's faces, at their size on screen) and cached; entries
// unused for a while are dropped; a picture's pixels live in its uploaded texture only (the
// engine's texture gives them away, and decodes them again should a later upload need them). On
// SDL's software renderer, which does all this on the CPU, pictures are kept in the window's own
// pixel format, the opaque parts of a picture are copied without blending, and a mesh that
// stands still is copied from a picture of it, each drawing the same pixels as the plain way; a
// picture turned on screen is mapped onto its quad by the renderer itself (QuadRaster.h), the
// same way in every frame. Owned by the host; GUI thread only.
class SdlRenderer {
  public:
    // Entries unused for this many frames are released.
    static constexpr unsigned int CACHE_FRAMES = 120;

    SdlRenderer(SDL_Renderer* renderer, SdlTextMeasurer& fonts);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Makes this renderer the director's draw hook (and removes it again when destroyed): on
    // SDL's software renderer, which keeps the window's pixels from one present to the next,
    // each frame the director draws is drawn where it changed (drawChanges), unless the
    // director asks for the whole frame; on others each is cleared to CLEAR_COLOR and drawn
    // whole.
    void install();
    // Dark green, so that a frame without a scene is not garbage.
    static constexpr SDL_Color CLEAR_COLOR{0, 60, 30, 255};
    // Draws one frame's items into the current render target (the caller clears and presents).
    void draw(const RenderQueue& queue);
    // Draws one frame into the window, which must still hold the last frame this renderer drew
    // there: only the regions where items came, went or changed are cleared to CLEAR_COLOR and
    // drawn again, from the items that reach into them, clipped to them; the pixels elsewhere
    // are the same in both frames. The whole frame is cleared and drawn when the changes cover
    // most of it, when the items that stayed changed their order, or when the view's mapping or
    // size changed (the caller presents). On the software renderer, the first items, once they
    // have stood still for a frame or two, are drawn once into a picture (the still scene) that
    // is copied in their place, and the regions are then drawn however much they cover.
    void drawChanges(const RenderQueue& queue);
    // The regions (pixels) the last frame drew: the whole output when it was drawn whole.
    const std::vector<SDL_Rect>& getDamage() const { return damage_; }

    size_t getCachedTextureCount() const { return textures_.size(); }
    // The bytes of the pictures' uploaded pieces.
    size_t getUploadedTextureBytes() const;
    // Pictures larger than this are uploaded in the pieces drawn from them (tests compare).
    static constexpr size_t PIECED_UPLOAD_BYTES = 1024 * 1024;
    void setPiecedUploadBytes(size_t bytes) { piecedUploadBytes_ = bytes; }
    // On the software renderer, quads of pictures that are turned on screen are mapped on the CPU
    // (QuadRaster.h) rather than as SDL's triangles (tests compare).
    void setCpuMapping(bool on) { cpuMapping_ = on; }
    size_t getCachedTextCount() const { return texts_.size(); }
    // Masked pictures are composed offscreen (read back from the renderer) only when what they
    // show changed; unchanged ones are drawn from the previous frame's result.
    size_t getCachedMaskedCount() const { return masked_.size(); }
    // Meshes (balls) are drawn as triangles while they move; one that stands still is drawn
    // from a picture of it made in its second unchanged frame.
    size_t getCachedMeshPictureCount() const;
    unsigned long getMaskCompositionCount() const { return compositions_; }
    // How many of the last frame's first items were copied from the still scene (drawChanges on
    // the software renderer: the items below what changes, once they have stood still a frame).
    size_t getStillItemCount() const { return stillUsed_; }

  private:
    // Design points (y up) to output pixels (y down).
    struct Mapping {
        float scaleX = 1, scaleY = 1;
        float offsetX = 0, offsetY = 0;
        float designHeight = 0;
        SDL_FPoint toPixel(const Vec2& design) const {
            return {offsetX + design.x * scaleX, offsetY + (designHeight - design.y) * scaleY};
        }
    };
    // A part of a picture (texels) uploaded as a texture of its own.
    struct Piece {
        SDL_Rect area{};
        SDL_Texture* texture = nullptr;
    };
    // An uploaded picture: whole, or (a large one kept compressed: a sheet) in the pieces drawn
    // so far, cut from the texture's runs.
    struct CachedTexture {
        unsigned int lastUsed = 0;
        int width = 0, height = 0;
        bool opaque = false;  // every texel's alpha is 255
        bool pieced = false;
        std::vector<Piece> pieces;
        // On the software renderer, for a picture that is not opaque throughout: one bit a
        // texel, row by row, set where the texel is opaque.
        std::vector<uint64_t> opaqueTexels;
        // For each part copied so far (x, y, w, h): which of its OPAQUE_CELL cells, row by row,
        // are opaque throughout.
        std::map<std::tuple<int, int, int, int>, std::vector<bool>> opaqueCells;
    };
    // A label's text rasterised as white coverage masks (fill, and outline when it has one) over
    // a block of pixels, placed at (left, top) in pixels of the label's box.
    struct CachedText {
        SDL_Texture* fill = nullptr;
        SDL_Texture* outline = nullptr;
        float left = 0, top = 0;
        int width = 0, height = 0;
        float scale = 1;  // pixels per point it was rasterised at
        unsigned int lastUsed = 0;
    };
    // A composed masked picture, keyed by the item's and its stencils' geometry, exactly.
    struct CachedMasked {
        SDL_Texture* texture = nullptr;
        unsigned int lastUsed = 0;
    };
    // A mesh (a ball) as it was last drawn: its exact geometry over its region and, once drawn
    // unchanged in two frames running, its picture.
    struct CachedMesh {
        std::vector<uint8_t> key;
        SDL_Texture* texture = nullptr;
        unsigned int lastUsed = 0;
    };
    // Shorter keys first, then by their bytes. (The library's lexicographic order of byte
    // vectors trips a false -Wstringop-overread of GCC 12 at -O3 that no pragma at a line of
    // ours reaches: it is reported inside the map's own code.)
    struct MaskedKeyLess {
        bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const;
    };
    // Font name, system font, size, lines, alignments, box, outline, line height, and the scale
    // in 1/256 steps.
    using TextKey =
        std::tuple<std::string, bool, float, std::string, int, int, float, float, int, float, long>;

    // An item of the last frame drawn: its digest and the pixels it may have touched.
    struct DrawnItem {
        uint64_t digest = 0;
        SDL_Rect reach{};
    };

    Mapping currentMapping() const;
    void drawFrame(const RenderQueue& queue, bool changesOnly);
    void drawInOrder(const DrawItem& item);
    // How many of the frame's first items the still scene holds (drawing it first when they have
    // stood still long enough); 0 when none.
    size_t stillItems(const std::vector<const DrawItem*>& order, const std::vector<uint64_t>& digests, bool sameView,
                      const SDL_Rect& output);
    // The pixels an item may touch: its bounds with a pixel to spare, within its clip and the
    // output; empty when none.
    SDL_Rect reach(const DrawItem& item, const SDL_Rect& output) const;
    // The regions where the frame differs from the last one drawn; false when it is to be drawn
    // whole (also when they cover more than wholeShare of the output).
    bool findDamage(const std::vector<const DrawItem*>& order, const std::vector<DrawnItem>& now,
                    const SDL_Rect& output, double wholeShare, std::vector<SDL_Rect>& out) const;
    // Whether the item draws the same pixels inside a clip rectangle as without it.
    bool isExactWhenClipped(const DrawItem& item) const;
    // Marks the caches an undrawn item of the frame uses as in use.
    void touch(const DrawItem& item);
    SDL_Rect clipInPixels(const Rect& designRect) const;
    void applyClip(const DrawItem& item);
    // Sets the renderer's clip rectangle to the current item's within the region being drawn.
    void restoreClip();
    void drawItem(const DrawItem& item);
    void drawShape(const DrawItem& item);
    // Triangles in output pixels, three per triangle; quads that are rectangles on screen are
    // copied.
    void drawTriangles(SDL_Texture* texture, const SDL_Vertex* vertices, size_t count);
    // A quad's six vertices as a rectangle to copy: the part of the picture (texels) and where it
    // goes (pixels), with its flips.
    struct RectangleCopy {
        SDL_Rect source{};
        SDL_FRect destination{};
        int flip = SDL_FLIP_NONE;
    };
    // Whether the quad is an axis-aligned, unrotated rectangle of whole pixels, in one colour and
    // (with a texture) of as many whole texels; then out says how to copy it.
    bool asRectangle(SDL_Texture* texture, const SDL_Vertex* quad, RectangleCopy& out) const;
    // On the software renderer, maps a quad of a picture that is not a plain rectangle on screen
    // (turned, sheared) on the CPU into turnedPicture_ and blends that over in one copy; false
    // when it is to be drawn as triangles.
    bool drawTurnedQuad(SDL_Texture* texture, const SDL_Vertex* quad);
    // Copies the picture's part (or fills the rectangle, without a texture) in the colour.
    void drawRectangle(SDL_Texture* texture, const SDL_Color& colour, const RectangleCopy& copy);
    // Copies a part of the picture being drawn (drawingEntry_) that has opaque cells cell by
    // cell: the opaque runs of cells unblended, the others blended. False when the copy is not
    // one to split (scaled, flipped, translucent, or without an opaque cell).
    bool copyInParts(SDL_Texture* texture, const SDL_Color& colour, const RectangleCopy& copy);
    const std::vector<bool>& opaqueCells(const SDL_Rect& part);
    // RGBA pixels (converted in place) in a new static texture of the format; null (logged) on
    // failure.
    SDL_Texture* upload(std::vector<uint8_t>& rgba, int width, int height, Uint32 format);
    void release(CachedTexture& entry);
    void drawMasked(const DrawItem& item);
    // Draws a mesh of an opaque picture that stands still from its picture of the last frames;
    // false when it is to be drawn as triangles (it moved, or is not one to keep).
    bool drawStillMesh(const DrawItem& item);
    // The exact description of a masked shape over a region; empty when the item cannot be
    // cached (text).
    static std::vector<uint8_t> maskedKey(const DrawItem& item, const SDL_Rect& region);
    // Pixel bounds (x0, y0, x1, y1) of an item's geometry; false when it has none.
    bool pixelBounds(const DrawItem& item, SDL_Rect& out) const;
    // Draws the items into a cleared offscreen target covering region and reads the pixels back
    // (RGBA, premultiplied by the blending onto transparency). False when the target fails.
    bool renderOffscreen(const std::vector<const DrawItem*>& items, const SDL_Rect& region, bool asStencil,
                         std::vector<uint8_t>& pixels);
    void drawText(const DrawItem& item);
    void drawTextMask(SDL_Texture* mask, const CachedText& text, const DrawItem& item,
                      const Vec2& worldOffset, const Color4B& color);
    // The picture's entry, made (and the texture's pixels taken) on first use; null without pixels.
    CachedTexture* entryFor(const Texture2D* texture);
    // The piece holding every texel the vertices reach (made when none does); null on failure.
    const Piece* pieceFor(CachedTexture& entry, const Texture2D& texture, const Vertex* vertices, size_t count);
    // A texture coordinate of the whole picture being drawn in its piece (drawingPiece_), and a
    // part of it (texels) in the texture's own, when the texture is that piece's.
    SDL_FPoint pieceCoordinate(const SDL_FPoint& whole) const;
    SDL_Rect inPiece(SDL_Texture* texture, SDL_Rect part) const;
    const CachedText* textFor(const TextDrawInfo& info, const Size& box, float scale);
    static TextKey textKey(const TextDrawInfo& info, const Size& box, float scale);
    CachedText rasterise(const TextDrawInfo& info, const Size& box, float scale, const std::string& joined);
    void sweepCaches();

    SDL_Renderer* renderer_;
    SdlTextMeasurer& fonts_;
    bool installed_ = false;
    size_t piecedUploadBytes_ = PIECED_UPLOAD_BYTES;
    bool software_ = false;  // SDL's software renderer
    // Formats pictures are uploaded in: those of the window's own pixels (the software renderer
    // then copies opaque pictures row by row and blends the others on its fast paths), or RGBA.
    Uint32 opaqueFormat_ = SDL_PIXELFORMAT_RGBA32;
    Uint32 alphaFormat_ = SDL_PIXELFORMAT_RGBA32;
    // The alpha format's layout where turned quads are mapped on the CPU (drawTurnedQuad), and the
    // picture they are mapped into (grown to the largest yet; dropped when unused for a while).
    SDL_PixelFormat* alphaLayout_ = nullptr;
    bool cpuMapping_ = true;
    SDL_Texture* turnedPicture_ = nullptr;
    unsigned int turnedUsed_ = 0;
    Mapping mapping_;
    // The entry and the piece of the picture of the shape being drawn; null outside drawShape.
    CachedTexture* drawingEntry_ = nullptr;
    const Piece* drawingPiece_ = nullptr;
    unsigned int frame_ = 0;
    bool clipping_ = false;
    SDL_Rect clip_{};
    // The region being drawn again (drawChanges).
    bool damaged_ = false;
    SDL_Rect damageRect_{};
    std::vector<SDL_Rect> damage_;
    // The last frame drawn into the window.
    std::vector<DrawnItem> drawn_;
    // The first items of the frames, drawn whole into a picture of the window's format, while
    // they stay the same (stillItems); and how many frames running the same first items have.
    struct StillScene {
        SDL_Texture* picture = nullptr;
        std::vector<uint64_t> digests;  // of the items it holds, in order
        bool valid = false;
        unsigned int made = 0, lastUsed = 0;
    };
    StillScene still_;
    size_t stillCandidate_ = 0;
    size_t stillUsed_ = 0;
    unsigned int stillRun_ = 0;
    unsigned int stillNeeded_ = 2;  // frames running
    unsigned int stillChurn_ = 0;   // still scenes changed soon after they were made, in a row
    double drawnShare_ = 0;         // of the output, by the last frame
    bool drawnValid_ = false;
    SDL_Rect drawnOutput_{};
    Mapping drawnMapping_;
    std::map<unsigned long long, CachedTexture> textures_;
    std::map<TextKey, CachedText> texts_;
    std::map<std::vector<uint8_t>, CachedMasked, MaskedKeyLess> masked_;
    std::map<const Node*, CachedMesh> meshes_;
    unsigned long compositions_ = 0;
    size_t uploadedThisFrame_ = 0;  // bytes of pictures
    std::vector<SDL_Vertex> vertices_;  // reused from item to item
    std::vector<SDL_Vertex> split_;     // large textured triangles, cut (TriangleSplit.h)
    std::vector<SDL_Vertex> inPiece_;   // triangles in a piece's coordinates
};

}  // namespace engine
