#include "engine/sdl/QuadRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// Texel coordinates are stepped along a row in fixed point with this many fraction bits: integer
// steps come out the same from wherever a row is begun.
constexpr int FRACTION_BITS = 32;
constexpr double ONE = static_cast<double>(int64_t{1} << FRACTION_BITS);
// How far (texels) the fourth corner's coordinates may lie from the affine map of the other three.
constexpr double AFFINE_SLACK = 0.05;

double cross(const SDL_FPoint& o, const SDL_FPoint& a, const SDL_FPoint& b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// The first pixel whose centre lies at or beyond a.
int firstCentreFrom(double a) {
    return static_cast<int>(std::ceil(a - 0.5));
}

Uint32 modulate(Uint32 texel, Uint32 colour) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 t = texel >> shift & 0xFF, c = colour >> shift & 0xFF;
        out |= (t * c / 255) << shift;
    }
    return out;
}

}  // namespace

SDL_Rect quadBounds(const RasterQuad& quad) {
    float minX = quad.position[0].x, maxX = minX, minY = quad.position[0].y, maxY = minY;
    for (const SDL_FPoint& p : quad.position) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const int x0 = static_cast<int>(std::floor(minX)), y0 = static_cast<int>(std::floor(minY));
    return SDL_Rect{x0, y0, static_cast<int>(std::ceil(maxX)) - x0, static_cast<int>(std::ceil(maxY)) - y0};
}

bool rasteriseQuad(const RasterQuad& quad, const RasterPicture& picture, Uint32 colour, const SDL_Rect& area,
                   Uint32* out, int pitch) {
    const SDL_FPoint* p = quad.position;
    const SDL_FPoint* t = quad.texel;
    // Convex, turning the same way at every corner, and not flat.
    int turns = 0;
    for (int i = 0; i < 4; ++i) {
        const double c = cross(p[i], p[(i + 1) % 4], p[(i + 2) % 4]);
        turns += c > 0 ? 1 : c < 0 ? -1 : 0;
    }
    if (std::abs(turns) < 3)
        return false;
    const double det = cross(p[0], p[1], p[2]);
    if (det == 0)
        return false;
    // Texel coordinates as an affine function of the position, from the first three corners.
    const double ax = static_cast<double>(p[1].x) - p[0].x, ay = static_cast<double>(p[1].y) - p[0].y;
    const double bx = static_cast<double>(p[2].x) - p[0].x, by = static_cast<double>(p[2].y) - p[0].y;
    const double au = static_cast<double>(t[1].x) - t[0].x, av = static_cast<double>(t[1].y) - t[0].y;
    const double bu = static_cast<double>(t[2].x) - t[0].x, bv = static_cast<double>(t[2].y) - t[0].y;
    const double dudx = (au * by - bu * ay) / det, dudy = (bu * ax - au * bx) / det;
    const double dvdx = (av * by - bv * ay) / det, dvdy = (bv * ax - av * bx) / det;
    auto uAt = [&](double x, double y) { return t[0].x + dudx * (x - p[0].x) + dudy * (y - p[0].y); };
    auto vAt = [&](double x, double y) { return t[0].y + dvdx * (x - p[0].x) + dvdy * (y - p[0].y); };
    if (std::abs(uAt(p[3].x, p[3].y) - t[3].x) > AFFINE_SLACK || std::abs(vAt(p[3].x, p[3].y) - t[3].y) > AFFINE_SLACK)
        return false;

    // The texels the quad spans, within the piece.
    float minU = t[0].x, maxU = minU, minV = t[0].y, maxV = minV;
    for (int i = 1; i < 4; ++i) {
        minU = std::min(minU, t[i].x), maxU = std::max(maxU, t[i].x);
        minV = std::min(minV, t[i].y), maxV = std::max(maxV, t[i].y);
    }
    const int u0 = std::max(static_cast<int>(std::floor(minU)), picture.originX);
    const int u1 = std::min(static_cast<int>(std::ceil(maxU)) - 1, picture.originX + picture.width - 1);
    const int v0 = std::max(static_cast<int>(std::floor(minV)), picture.originY);
    const int v1 = std::min(static_cast<int>(std::ceil(maxV)) - 1, picture.originY + picture.height - 1);
    if (u0 > u1 || v0 > v1)
        return false;

    const Uint32 alphaFill = picture.opaque ? 0xFF000000u : 0;
    const bool plain = colour == 0xFFFFFFFFu;
    const auto stepU = static_cast<int64_t>(std::llround(dudx * ONE));
    const auto stepV = static_cast<int64_t>(std::llround(dvdx * ONE));
    for (int row = 0; row < area.h; ++row) {
        Uint32* line = out + static_cast<size_t>(row) * static_cast<size_t>(pitch);
        std::memset(line, 0, static_cast<size_t>(area.w) * sizeof(Uint32));
        const int y = area.y + row;
        const double yc = y + 0.5;
        // Where the row's centre line crosses the edges, each edge taken from its upper end, so
        // that quads sharing an edge find the same crossing; a row through a corner counts the
        // edge that leaves it downwards.
        double left = 0, right = 0;
        int crossings = 0;
        for (int i = 0; i < 4; ++i) {
            SDL_FPoint a = p[i], b = p[(i + 1) % 4];
            if (a.y > b.y)
                std::swap(a, b);
            if (!(a.y <= yc && yc < b.y))
                continue;
            const double x = a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
            left = crossings ? std::min(left, x) : x;
            right = crossings ? std::max(right, x) : x;
            ++crossings;
        }
        if (crossings < 2)
            continue;
        const int x0 = std::max(firstCentreFrom(left), area.x);
        const int x1 = std::min(firstCentreFrom(right), area.x + area.w);
        if (x0 >= x1)
            continue;
        // The texel under each centre: fixed-point steps from the row's start at x = 0.
        const auto rowU = static_cast<int64_t>(std::llround(uAt(0.5, yc) * ONE));
        const auto rowV = static_cast<int64_t>(std::llround(vAt(0.5, yc) * ONE));
        int64_t u = rowU + stepU * x0, v = rowV + stepV * x0;
        Uint32* to = line + (x0 - area.x);
        for (int x = x0; x < x1; ++x, u += stepU, v += stepV) {
            const int tu = std::clamp(static_cast<int>(u >> FRACTION_BITS), u0, u1) - picture.originX;
            const int tv = std::clamp(static_cast<int>(v >> FRACTION_BITS), v0, v1) - picture.originY;
            const Uint32 texel =
                picture.pixels[static_cast<size_t>(tv) * static_cast<size_t>(picture.pitch) + static_cast<size_t>(tu)] |
                alphaFill;
            *to++ = plain ? texel : modulate(texel, colour);
        }
    }
    return true;
}

}  // namespace engine
