// model-gen: writes the package's ball models, the balls' textures and the cue pictures at
// build time.
//   model-gen OUTPUT_DIR FONT CUE_DIR PARTICLE_DIR
// Writes "pr_coin.obj" and "pr_coin_texture.png", the toss coin: a thin disc lying in the x-z
// plane, its win face up (+y) and its loss face down, the rim around; and into PARTICLE_DIR the
// sparkle particles' picture "par_sparkle.png". Writes "pool_ball.obj" (the table's balls, of the reference table's ball radius, so that drawn
// at the table's scale a ball is as large as its body) and "pool_ball_high.obj" (the finer ball of
// the loading dialog): spheres with texture coordinates that wrap a picture once around the
// equator, faces counter-clockwise seen from outside. The pictures, "ball_<n>.png" for the
// table's sixteen balls and "ball_large_texture.png" for the loading dialog's black ball, have a
// round white spot with the number facing the viewer (and a second one on the far side). Into
// CUE_DIR: "<id>.png", the picture of each cue of the catalogue, butt on the left, tip on the
// right (the table mirrors it).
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
#include <map>
#include <string>

#include "physics/ReferenceTable.h"

namespace {

const double PI = 3.14159265358979323846;
// Model units: at the loading dialog's scale of 4.25 the ball is about as wide as its gloss.
const double HIGH_RADIUS = 13.0;
// Cues of the catalogue with a packaged picture.
const int CUE_COUNT = 12;
// The coin in model units: at the toss's scale of 4.25 about 200 points across.
const double COIN_RADIUS = 24.0;
const double COIN_HALF_THICKNESS = 1.6;
const int COIN_SEGMENTS = 48;
// The coin's picture: the win face in the left square, the loss face in the right one, the rim's
// milled band in the strip below both.
const int COIN_FACE = 256;
const int COIN_RIM = 16;

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "model-gen: " << what << "\n";
    std::exit(1);
}

// A UV sphere: rings + 1 rows of segments + 1 vertices (the seam and the poles repeat, so each
// face has its own texture coordinates), two triangles per quad.
void writeSphere(const std::string& path, int segments, int rings, double radius) {
    std::ofstream out(path);
    out << "# ball: UV sphere, " << segments << " segments, " << rings << " rings, radius " << radius << "\n";
    char line[128];
    for (int r = 0; r <= rings; ++r) {
        const double lat = PI / 2 - PI * r / rings;  // top to bottom
        for (int s = 0; s <= segments; ++s) {
            const double lon = 2 * PI * s / segments;
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", radius * std::cos(lat) * std::sin(lon),
                          radius * std::sin(lat), radius * std::cos(lat) * std::cos(lon));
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

struct Rgb {
    double r, g, b;  // 0..1
};

// A ball's picture: texel (u, v) is the point at longitude 2πu and latitude π(0.5 - v) row-wise.
// A solid is its colour all over; a stripe is white with its colour in a band around the equator.
// Two white spots, the caps around longitude 0 and π on the equator, carry the number drawn on
// their tangent planes; the cue ball has small red dots there instead, so its turning shows.
void writeBallTexture(const std::string& path, TTF_Font* font, int number, Rgb colour, bool stripe, int width,
                      int height) {
    SDL_Surface* glyph = nullptr;
    if (number > 0) {
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended(font, std::to_string(number).c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered)
            fail(TTF_GetError());
        glyph = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        SDL_LockSurface(glyph);
    }
    SDL_Surface* texture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_LockSurface(texture);
    const Rgb white{0.96, 0.95, 0.91}, ink{0.08, 0.08, 0.08}, dot{0.8, 0.1, 0.1};
    const double spot = number > 0 ? 0.42 : 0.12;     // angular radius of the spots
    const double numberHeight = std::tan(0.42) * 1.45;  // the glyph's box height on the tangent plane
    const double band = 0.52;                           // a stripe's half height, in radians
    auto mix = [](Rgb a, Rgb b, double k) { return Rgb{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k}; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double lon = 2 * PI * (x + 0.5) / width;
            const double lat = PI * (0.5 - (y + 0.5) / height);
            const double px = std::cos(lat) * std::sin(lon), py = std::sin(lat), pz = std::cos(lat) * std::cos(lon);
            Rgb c = colour;
            if (stripe)
                c = mix(white, colour, std::clamp((band - std::abs(lat)) / 0.02 + 0.5, 0.0, 1.0));
            // The nearer of the two spots: the front (+z) or the back (-z).
            const double facing = std::abs(pz);
            const double angle = std::acos(std::clamp(facing, -1.0, 1.0));
            if (angle < spot + 0.01) {
                const double edge = std::clamp((spot + 0.01 - angle) / 0.02, 0.0, 1.0);
                c = mix(c, number > 0 ? white : dot, edge);
                if (glyph) {
                    // Seen from outside, the back spot's tangent plane runs the other way in x.
                    const double tx = (pz > 0 ? px : -px) / facing, ty = py / facing;
                    const double scale = glyph->h / numberHeight;
                    const int gx = static_cast<int>(tx * scale + glyph->w / 2.0);
                    const int gy = static_cast<int>(-ty * scale + glyph->h / 2.0);
                    if (gx >= 0 && gy >= 0 && gx < glyph->w && gy < glyph->h) {
                        const auto* g = static_cast<const uint8_t*>(glyph->pixels) + gy * glyph->pitch + gx * 4;
                        c = mix(c, ink, g[3] / 255.0 * edge);
                    }
                }
            }
            auto* dst = static_cast<uint8_t*>(texture->pixels) + y * texture->pitch + x * 4;
            dst[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            dst[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            dst[2] = static_cast<uint8_t>(std::lround(c.b * 255));
            dst[3] = 255;
        }
    SDL_UnlockSurface(texture);
    if (IMG_SavePNG(texture, path.c_str()) != 0)
        fail(path + ": " + IMG_GetError());
    SDL_FreeSurface(texture);
    if (glyph) {
        SDL_UnlockSurface(glyph);
        SDL_FreeSurface(glyph);
    }
}

// A cue from above: a tapered stick, butt (left) to tip (right): the butt's wrap, the shaft in the
// cue's wood, a white ferrule and a blue tip. The shades of each cue differ a little.
void writeCuePicture(const std::string& path, int id) {
    const int width = 520, height = 16;
    const Rgb woods[] = {{0.80, 0.62, 0.38}, {0.55, 0.33, 0.18}, {0.30, 0.20, 0.14}, {0.85, 0.75, 0.55}};
    const Rgb wraps[] = {{0.10, 0.10, 0.12}, {0.55, 0.10, 0.10}, {0.12, 0.25, 0.55}, {0.15, 0.45, 0.20}};
    const Rgb wood = woods[id % 4], wrap = wraps[(id / 4) % 4];
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_LockSurface(picture);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = (x + 0.5) / width;                   // 0 at the butt, 1 at the tip
            const double half = (height / 2.0 - 1) * (1 - 0.55 * t);  // the taper
            const double off = std::abs(y + 0.5 - height / 2.0);
            const double cover = std::clamp(half - off + 0.5, 0.0, 1.0);
            Rgb c = t < 0.3 ? wrap : t > 0.985 ? Rgb{0.2, 0.35, 0.75} : t > 0.96 ? Rgb{0.95, 0.95, 0.92} : wood;
            if (t < 0.3 && std::fmod(x, 12.0) < 1.5)
                c = {c.r * 0.6, c.g * 0.6, c.b * 0.6};  // the wrap's rings
            // Round: lit along the top, darker towards the edges.
            const double light = 1.15 - 0.5 * (off / std::max(1.0, half)) - (y + 0.5 < height / 2.0 ? 0 : 0.1);
            auto* dst = static_cast<uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
            dst[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r * light, 0.0, 1.0) * 255));
            dst[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g * light, 0.0, 1.0) * 255));
            dst[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b * light, 0.0, 1.0) * 255));
            dst[3] = static_cast<uint8_t>(std::lround(cover * 255));
        }
    SDL_UnlockSurface(picture);
    if (IMG_SavePNG(picture, path.c_str()) != 0)
        fail(path + ": " + IMG_GetError());
    SDL_FreeSurface(picture);
}


// The toss coin. Face corners map onto the face pictures' circles (centre (c, 128), radius 120
// pixels of the picture), so that each face shows its own side; the rim's quads map onto the band
// below. Faces wind counter-clockwise seen from outside.
void writeCoin(const std::string& path) {
    std::ofstream out(path);
    out << "# toss coin: disc of radius " << COIN_RADIUS << ", win face +y, loss face -y\n";
    const double width = 2.0 * COIN_FACE, height = COIN_FACE + COIN_RIM;
    char line[128];
    auto vertex = [&](double x, double y, double z) {
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x, y, z);
        out << line;
    };
    auto texel = [&](double px, double py) {  // picture pixels, y down
        std::snprintf(line, sizeof line, "vt %.6f %.6f\n", px / width, 1.0 - py / height);
        out << line;
    };
    const int n = COIN_SEGMENTS;
    // Positions: 1 top centre, 2 bottom centre, then per segment i the top (3 + 2i) and bottom
    // (4 + 2i) points of the edge.
    vertex(0, COIN_HALF_THICKNESS, 0);
    vertex(0, -COIN_HALF_THICKNESS, 0);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * PI * i / n;
        vertex(COIN_RADIUS * std::cos(a), COIN_HALF_THICKNESS, COIN_RADIUS * std::sin(a));
        vertex(COIN_RADIUS * std::cos(a), -COIN_HALF_THICKNESS, COIN_RADIUS * std::sin(a));
    }
    // Texture points: 1 win centre, 2 loss centre, then per segment the win (3 + 4i) and loss
    // (4 + 4i) edge points and the rim band's top (5 + 4i) and bottom (6 + 4i); the band's seam
    // repeats at the end (3 + 4n, 4 + 4n).
    texel(128, 128);
    texel(384, 128);
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * PI * i / n;
        if (i < n) {
            texel(128 + 120 * std::cos(a), 128 + 120 * std::sin(a));
            texel(384 + 120 * std::cos(a), 128 - 120 * std::sin(a));
        }
        texel(width * i / n, COIN_FACE + 1);
        texel(width * i / n, height - 1);
    }
    auto top = [&](int i) { return 3 + 2 * (i % n); };
    auto bottom = [&](int i) { return 4 + 2 * (i % n); };
    auto winUv = [&](int i) { return 3 + 4 * (i % n); };
    auto lossUv = [&](int i) { return 4 + 4 * (i % n); };
    auto rimTop = [&](int i) { return i < n ? 5 + 4 * i : 3 + 4 * n; };
    auto rimBottom = [&](int i) { return i < n ? 6 + 4 * i : 4 + 4 * n; };
    // Appended, not " " + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal prepended to
    // a temporary string.
    auto corner = [&](int position, int uv) {
        return std::string(" ").append(std::to_string(position)).append("/").append(std::to_string(uv));
    };
    for (int i = 0; i < n; ++i) {
        out << "f" << corner(1, 1) << corner(top(i + 1), winUv(i + 1)) << corner(top(i), winUv(i)) << "\n";
        out << "f" << corner(2, 2) << corner(bottom(i), lossUv(i)) << corner(bottom(i + 1), lossUv(i + 1)) << "\n";
        out << "f" << corner(top(i), rimTop(i)) << corner(bottom(i + 1), rimBottom(i + 1))
            << corner(bottom(i), rimBottom(i)) << "\n";
        out << "f" << corner(top(i), rimTop(i)) << corner(top(i + 1), rimTop(i + 1))
            << corner(bottom(i + 1), rimBottom(i + 1)) << "\n";
    }
    if (!out)
        fail(path + " not written");
}

// Inside a five-pointed star of outer radius 1 (inner radius 0.42) pointing up, for a point in
// the star's own units (y up).
bool insideStar(double x, double y) {
    const double r = std::hypot(x, y);
    if (r > 1)
        return false;
    // The star's edge at this angle: folded into one of the ten half-points.
    double a = std::atan2(x, y);  // 0 at the top, clockwise
    const double sector = PI / 5;
    a = std::fmod(std::fmod(a, 2 * sector) + 2 * sector, 2 * sector);
    if (a > sector)
        a = 2 * sector - a;
    // The edge from the point (radius 1, angle 0) to the notch (radius 0.42, angle π/5).
    const double px = 0, py = 1, qx = 0.42 * std::sin(sector), qy = 0.42 * std::cos(sector);
    const double ux = r * std::sin(a), uy = r * std::cos(a);
    return (qx - px) * (uy - py) - (qy - py) * (ux - px) <= 0;
}

// The coin's picture: the win face gold with a white star, the loss face steel with a dark star,
// both with a raised ring, and a milled band for the rim.
void writeCoinTexture(const std::string& path) {
    const int width = 2 * COIN_FACE, height = COIN_FACE + COIN_RIM;
    SDL_Surface* texture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_LockSurface(texture);
    const Rgb gold{0.93, 0.72, 0.22}, goldDark{0.66, 0.46, 0.10}, steel{0.70, 0.74, 0.80}, steelDark{0.36, 0.40, 0.48};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c;
            if (y >= COIN_FACE) {
                c = std::fmod(x, 8.0) < 4 ? gold : goldDark;  // the milled rim
            } else {
                const bool win = x < COIN_FACE;
                const double dx = (x % COIN_FACE + 0.5 - 128) / 120.0, dy = (128 - (y + 0.5)) / 120.0;
                const double r = std::hypot(dx, dy);
                const Rgb base = win ? gold : steel, dark = win ? goldDark : steelDark;
                // Lit from the top left, darker towards the ring.
                const double light = 1.05 - 0.18 * r + 0.08 * (dy - dx);
                c = {base.r * light, base.g * light, base.b * light};
                if (r > 0.86)
                    c = dark;
                if (r > 0.9 && r < 0.96)
                    c = base;
                if (insideStar(dx / 0.62, dy / 0.62))
                    c = win ? Rgb{0.99, 0.97, 0.90} : dark;
            }
            auto* dst = static_cast<uint8_t*>(texture->pixels) + y * texture->pitch + x * 4;
            dst[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
            dst[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
            dst[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
            dst[3] = 255;
        }
    SDL_UnlockSurface(texture);
    if (IMG_SavePNG(texture, path.c_str()) != 0)
        fail(path + ": " + IMG_GetError());
    SDL_FreeSurface(texture);
}

// A sparkle: a white glow with four thin rays, its shape in the alpha; the particles tint it.
void writeSparkle(const std::string& path) {
    const int size = 64;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_LockSurface(picture);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5 - size / 2.0) / (size / 2.0), dy = (y + 0.5 - size / 2.0) / (size / 2.0);
            const double glow = std::exp(-(dx * dx + dy * dy) / 0.06);
            const double rays = std::exp(-std::abs(dx) / 0.04) * std::max(0.0, 1 - std::abs(dy)) +
                                std::exp(-std::abs(dy) / 0.04) * std::max(0.0, 1 - std::abs(dx));
            auto* dst = static_cast<uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
            dst[0] = dst[1] = dst[2] = 255;
            dst[3] = static_cast<uint8_t>(std::lround(std::clamp(glow + 0.8 * rays, 0.0, 1.0) * 255));
        }
    SDL_UnlockSurface(picture);
    if (IMG_SavePNG(picture, path.c_str()) != 0)
        fail(path + ": " + IMG_GetError());
    SDL_FreeSurface(picture);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: model-gen OUTPUT_DIR FONT CUE_DIR PARTICLE_DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    if (TTF_Init() != 0)
        fail(TTF_GetError());
    TTF_Font* font = TTF_OpenFont(argv[2], 96);
    if (!font)
        fail(std::string(argv[2]) + ": " + TTF_GetError());
    const std::map<std::string, double> table(pool::referenceTableConfig().begin(), pool::referenceTableConfig().end());
    writeSphere(dir + "/pool_ball.obj", 24, 16, table.at("ball_radius"));
    writeSphere(dir + "/pool_ball_high.obj", 48, 32, HIGH_RADIUS);
    writeBallTexture(dir + "/ball_large_texture.png", font, 8, Rgb{0.08, 0.08, 0.08}, false, 512, 256);
    const Rgb colours[8] = {{0.96, 0.95, 0.91}, {0.96, 0.77, 0.09}, {0.12, 0.31, 0.71}, {0.83, 0.16, 0.16},
                            {0.35, 0.16, 0.55}, {0.94, 0.48, 0.10}, {0.10, 0.54, 0.29}, {0.48, 0.12, 0.12}};
    for (int n = 0; n <= 15; ++n) {
        // The cue ball, the solids 1 to 7, the black 8 and the stripes 9 to 15 in the solids' colours.
        const Rgb colour = n == 8 ? Rgb{0.08, 0.08, 0.08} : colours[n < 8 ? n : n - 8];
        writeBallTexture(dir + "/ball_" + std::to_string(n) + ".png", font, n, colour, n > 8, 256, 128);
    }
    writeCoin(dir + "/pr_coin.obj");
    writeCoinTexture(dir + "/pr_coin_texture.png");
    writeSparkle(std::string(argv[4]) + "/par_sparkle.png");
    for (int id = 1; id <= CUE_COUNT; ++id) writeCuePicture(std::string(argv[3]) + "/" + std::to_string(id) + ".png", id);
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}
