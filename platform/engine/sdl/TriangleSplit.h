#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace engine {

// SDL's software renderer maps textures onto a triangle in fixed point, and loses precision on
// triangles that are large on screen: a table-sized picture comes out sheared. Textured
// triangles larger than MAX_TEXTURED_TRIANGLE_PIXELS across are cut into four at their edges'
// midpoints (exact for the affine mapping) until they are small enough.
// False (and out untouched) when no triangle needs cutting; else out holds the cut triangles.
constexpr float MAX_TEXTURED_TRIANGLE_PIXELS = 256;
bool splitLargeTriangles(const SDL_Vertex* vertices, size_t count, std::vector<SDL_Vertex>& out);

}  // namespace engine
