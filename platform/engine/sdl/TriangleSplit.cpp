/*
 * Cuts oversized triangles by recursive quartering, on a flat list where every three vertices form
 * one triangle. A first pass only looks for a triangle that is too large; once one is found, all
 * of them, small ones included, go through split into the output.
 */
#include "engine/sdl/TriangleSplit.h"

#include <algorithm>

namespace engine {

namespace {

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    // Halves round up: 10 and 13 give 12. The sum is computed as int, so 255 and 255 do not wrap.
    auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    SDL_Vertex m;
    m.position = {(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2};
    m.tex_coord = {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2};
    m.color = {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
               mix(a.color.a, b.color.a)};
    return m;
}

float extent(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const float w = std::max({a.position.x, b.position.x, c.position.x}) -
                    std::min({a.position.x, b.position.x, c.position.x});
    const float h = std::max({a.position.y, b.position.y, c.position.y}) -
                    std::min({a.position.y, b.position.y, c.position.y});
    return std::max(w, h);
}

void split(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, std::vector<SDL_Vertex>& out,
           int depth) {
    // The negated comparison makes a NaN extent count as small enough instead of recursing to full
    // depth.
    if (depth == 0 || !(extent(a, b, c) > MAX_TEXTURED_TRIANGLE_PIXELS)) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    const SDL_Vertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    // Three corner triangles and the middle one, each with half the extent: 600 becomes 300, then
    // 150, giving 16 triangles.
    split(a, ab, ca, out, depth - 1);
    split(ab, b, bc, out, depth - 1);
    split(ca, bc, c, out, depth - 1);
    split(ab, bc, ca, out, depth - 1);
}

}  // namespace

bool splitLargeTriangles(const SDL_Vertex* vertices, size_t count, std::vector<SDL_Vertex>& out) {
    bool any = false;
    for (size_t i = 0; i + 2 < count && !any; i += 3)
        any = extent(vertices[i], vertices[i + 1], vertices[i + 2]) > MAX_TEXTURED_TRIANGLE_PIXELS;
    if (!any)
        return false;
    // The input must not point into out, which is emptied before the vertices are read.
    out.clear();
    out.reserve(count * 4);
    // Eight halvings bring any triangle on a screen of today down to size.
    for (size_t i = 0; i + 2 < count; i += 3) split(vertices[i], vertices[i + 1], vertices[i + 2], out, 8);
    return true;
}

}  // namespace engine
