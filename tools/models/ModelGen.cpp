// model-gen: writes the package's ball models and the large ball's texture at build time.
//   model-gen OUTPUT_DIR FONT
// Writes "pool_ball.obj" (the table's balls) and "pool_ball_high.obj" (the finer ball of the
// loading dialog): spheres of radius RADIUS with texture coordinates that wrap a picture once
// around the equator, faces counter-clockwise seen from outside. And "ball_large_texture.png":
// such a picture of the black ball, a round white spot with its number facing the viewer.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const double PI = 3.14159265358979323846;
// Model units: at the loading dialog's scale of 4.25 the ball is about as wide as its gloss.
const double RADIUS = 13.0;

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "model-gen: " << what << "\n";
    std::exit(1);
}

// A UV sphere: rings + 1 rows of segments + 1 vertices (the seam and the poles repeat, so each
// face has its own texture coordinates), two triangles per quad.
void writeSphere(const std::string& path, int segments, int rings) {
    std::ofstream out(path);
    out << "# ball: UV sphere, " << segments << " segments, " << rings << " rings, radius " << RADIUS << "\n";
    char line[128];
    for (int r = 0; r <= rings; ++r) {
        const double lat = PI / 2 - PI * r / rings;  // top to bottom
        for (int s = 0; s <= segments; ++s) {
            const double lon = 2 * PI * s / segments;
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", RADIUS * std::cos(lat) * std::sin(lon),
                          RADIUS * std::sin(lat), RADIUS * std::cos(lat) * std::cos(lon));
            out << line;
        }
    }
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            std::snprintf(line, sizeof line, "vt %.6f %.6f\n", static_cast<double>(s) / segments,
                          1.0 - static_cast<double>(r) / rings);
            out << line;
        }
    auto index = [&](int r, int s) { return r * (segments + 1) + s + 1; };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = index(r, s), b = index(r + 1, s), c = index(r + 1, s + 1), d = index(r, s + 1);
            // Outward normals: a, b, c and a, c, d run counter-clockwise seen from outside.
            if (r != 0)
                out << "f " << a << "/" << a << " " << b << "/" << b << " " << d << "/" << d << "\n";
            if (r != rings - 1)
                out << "f " << b << "/" << b << " " << c << "/" << c << " " << d << "/" << d << "\n";
        }
    if (!out)
        fail(path + " not written");
}

// The black ball: texel (u, v) is the point at longitude 2πu and latitude π(0.5 - v) row-wise;
// the spot is the cap around longitude 0 on the equator, the number drawn on its tangent plane.
void writeBallTexture(const std::string& path, const std::string& fontPath) {
    const int width = 512, height = 256;
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), 96);
    if (!font)
        fail(fontPath + ": " + TTF_GetError());
    SDL_Surface* glyph = TTF_RenderUTF8_Blended(font, "8", SDL_Color{255, 255, 255, 255});
    if (!glyph)
        fail(TTF_GetError());
    SDL_Surface* number = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyph);
    SDL_Surface* texture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_LockSurface(number);
    SDL_LockSurface(texture);
    const double spot = 0.42;                           // angular radius of the white spot
    const double numberHeight = std::tan(spot) * 1.45;  // the glyph's box height on the tangent plane
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double lon = 2 * PI * (x + 0.5) / width;
            const double lat = PI * (0.5 - (y + 0.5) / height);
            const double px = std::cos(lat) * std::sin(lon), py = std::sin(lat),
                         pz = std::cos(lat) * std::cos(lon);
            double shade = 0.08;  // black
            const double angle = std::acos(std::clamp(pz, -1.0, 1.0));
            if (angle < spot + 0.01) {
                shade = 0.08 + 0.88 * std::clamp((spot + 0.01 - angle) / 0.02, 0.0, 1.0);
                // The number on the plane tangent at the spot's centre.
                const double tx = px / pz, ty = py / pz;
                const double scale = number->h / numberHeight;
                const int gx = static_cast<int>(tx * scale + number->w / 2.0);
                const int gy = static_cast<int>(-ty * scale + number->h / 2.0);
                if (pz > 0 && gx >= 0 && gy >= 0 && gx < number->w && gy < number->h) {
                    const auto* g = static_cast<const uint8_t*>(number->pixels) + gy * number->pitch + gx * 4;
                    shade -= (shade - 0.08) * g[3] / 255.0;
                }
            }
            auto* dst = static_cast<uint8_t*>(texture->pixels) + y * texture->pitch + x * 4;
            const auto level = static_cast<uint8_t>(std::lround(shade * 255));
            dst[0] = dst[1] = dst[2] = level;
            dst[3] = 255;
        }
    SDL_UnlockSurface(texture);
    SDL_UnlockSurface(number);
    if (IMG_SavePNG(texture, path.c_str()) != 0)
        fail(path + ": " + IMG_GetError());
    SDL_FreeSurface(texture);
    SDL_FreeSurface(number);
    TTF_CloseFont(font);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: model-gen OUTPUT_DIR FONT\n";
        return 2;
    }
    const std::string dir = argv[1];
    if (TTF_Init() != 0)
        fail(TTF_GetError());
    writeSphere(dir + "/pool_ball.obj", 24, 16);
    writeSphere(dir + "/pool_ball_high.obj", 48, 32);
    writeBallTexture(dir + "/ball_large_texture.png", argv[2]);
    TTF_Quit();
    return 0;
}
