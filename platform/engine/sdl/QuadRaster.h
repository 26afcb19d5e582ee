#pragma once

#include <SDL.h>

namespace engine {

// Maps a picture onto a convex quad of the screen on the CPU, for SDL's software renderer, which
// maps a textured triangle through a picture of the triangle's box and a blended blit of it, for
// each triangle: this makes one picture for the whole quad in one pass over its rows, ready for one
// blit. A pixel is covered when its centre lies inside the quad (left and top edges in, right and
// bottom out, so quads that share an edge cover each pixel once) and takes the texel under its
// centre, modulated by a colour. Each pixel depends on the quad alone, not on the part of the
// picture asked for, so a frame drawn in parts comes out as when drawn whole. Pure; any thread.

// A picture's texels as 32-bit words, alpha in the top byte (or none: opaque), in a piece of the
// whole picture that starts at (originX, originY) of it.
struct RasterPicture {
    const Uint32* pixels = nullptr;
    int pitch = 0;  // words a row
    int originX = 0, originY = 0;
    int width = 0, height = 0;  // the piece's
    bool opaque = false;         // the top byte is not alpha: every texel is opaque
};

// The quad's corners in order round it: positions in output pixels, coordinates in texels of the
// whole picture.
struct RasterQuad {
    SDL_FPoint position[4];
    SDL_FPoint texel[4];
};

// Writes the area (output pixels) of the quad's picture into out, one row of `pitch` words for each
// row of the area: texels modulated by the colour (in the picture's layout of bytes) where the quad
// covers, transparent elsewhere. Texels are taken within the part of the picture the quad's
// coordinates span (and the piece), so no neighbour of a frame in a sheet shows. False (nothing
// written) when the quad is not one to draw so: not convex, or its coordinates not an affine map of
// its corners.
bool rasteriseQuad(const RasterQuad& quad, const RasterPicture& picture, Uint32 colour, const SDL_Rect& area,
                   Uint32* out, int pitch);

// The pixels the quad may cover (its bounds, whole pixels).
SDL_Rect quadBounds(const RasterQuad& quad);

}  // namespace engine
