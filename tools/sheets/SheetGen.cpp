// sheet-gen: draws one sprite sheet of the package from its recipe at build time.
//   sheet-gen RECIPE FONT OUT_PLIST OUT_TEXTURE
// Writes the packed picture as PNG bytes to OUT_TEXTURE (named "<sheet>.pvr.ccz", the name the
// game's cache clean-up expects; the engine decodes it by content) and its frame list to
// OUT_PLIST in the frames/metadata form (format 2), the texture named relative to the list.
//
// A recipe has one frame per line; "#" starts a comment. Fields, separated by blanks:
//   KIND NAME SHAPE WIDTHxHEIGHT FILL [edge=RRGGBB] [ink=RRGGBB] [at=X] ["CAPTION"]
// KIND "frame" gives NAME.png; "button" gives NAME_unpressed.png, NAME_pressed.png and
// NAME_disabled.png; "checkbox" gives NAME_unchecked.png and NAME_checked.png.
// SHAPE is rect, round (rounded corners), circle, diamond, ring, gradient (vertical, light at
// the top), gloss (a soft white highlight), felt (the table-cloth wallpaper), table (the table
// from above in the reference table's geometry: cloth in the fill, rails in the edge colour),
// inset_table (the same with a 6.266-pixel margin and dark pocket holes, a picture on a panel),
// pocket (a dark hole), hbands or vbands (three bands in the fill, edge and ink colours, top to
// bottom or left to right), shadow (a soft round shadow), arrows (two chevrons pointing down), cross,
// dotted (a ring of dashes), sectors (a wheel of twelve 30-degree sectors in the fill and
// ink colours, the first centred at the top, in a rim of the edge colour), power (a bar from green at the bottom to red at the top) or boards
// (floor planks). Colours are
// RRGGBB or RRGGBBAA in hexadecimal. The caption is drawn centred in the ink colour (white by default);
// at=X centres it X pixels from the left edge instead (a numeral at the side of a row panel).
// Everything is computed from the recipe alone, so builds are byte for byte the same.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TablePicture.h"

namespace {

// The margin of an inset table: the event details draw balls onto it with this margin.
constexpr double INSET_TABLE_MARGIN = 6.266;

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// One picture of the sheet, before packing.
struct Picture {
    std::string name;  // frame name with ".png"
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
    int x = 0, y = 0;  // place in the sheet
};

struct Recipe {
    std::string kind, name, shape;
    int width = 0, height = 0;
    Colour fill, edge, ink{255, 255, 255, 255};
    bool hasEdge = false;
    std::string caption;
    int captionX = -1;  // the caption's centre from the left edge; -1: the middle
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << "sheet-gen: " << where << ": " << what << "\n";
    std::exit(1);
}

bool parseColour(const std::string& text, Colour& out) {
    if (text.size() != 6 && text.size() != 8)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    auto pair = [&](size_t at) { return static_cast<uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)); };
    out = {pair(0), pair(2), pair(4), text.size() == 8 ? pair(6) : uint8_t{255}};
    return true;
}

Recipe parseLine(const std::string& line, const std::string& where) {
    Recipe recipe;
    std::string head = line;
    const size_t quote = line.find('"');
    if (quote != std::string::npos) {
        const size_t end = line.rfind('"');
        if (end == quote)
            fail(where, "unterminated caption");
        recipe.caption = line.substr(quote + 1, end - quote - 1);
        head = line.substr(0, quote);
    }
    std::istringstream fields(head);
    std::string size, fill;
    if (!(fields >> recipe.kind >> recipe.name >> recipe.shape >> size >> fill))
        fail(where, "expected KIND NAME SHAPE WIDTHxHEIGHT FILL");
    if (recipe.kind != "frame" && recipe.kind != "button" && recipe.kind != "checkbox")
        fail(where, "unknown kind " + recipe.kind);
    if (std::sscanf(size.c_str(), "%dx%d", &recipe.width, &recipe.height) != 2 || recipe.width <= 0 ||
        recipe.height <= 0 || recipe.width > 2048 || recipe.height > 2048)
        fail(where, "bad size " + size);
    if (!parseColour(fill, recipe.fill))
        fail(where, "bad colour " + fill);
    for (std::string option; fields >> option;) {
        if (option.rfind("edge=", 0) == 0 && parseColour(option.substr(5), recipe.edge))
            recipe.hasEdge = true;
        else if (option.rfind("at=", 0) == 0 && std::sscanf(option.c_str() + 3, "%d", &recipe.captionX) == 1 &&
                 recipe.captionX >= 0 && recipe.captionX < recipe.width)
            continue;
        else if (option.rfind("ink=", 0) != 0 || !parseColour(option.substr(4), recipe.ink))
            fail(where, "bad option " + option);
    }
    return recipe;
}

Colour scaled(Colour c, double factor) {
    auto channel = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * factor, 0.0, 255.0)); };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

Colour grey(Colour c) {
    const auto level = static_cast<uint8_t>((c.r * 30 + c.g * 59 + c.b * 11) / 100 * 0.6 + 60);
    return {level, level, level, c.a};
}

// Straight-alpha "over" of src with the coverage given.
void blend(Colour& dst, Colour src, double coverage) {
    const double sa = src.a / 255.0 * coverage;
    const double da = dst.a / 255.0;
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) {
        dst = {0, 0, 0, 0};
        return;
    }
    auto mix = [&](uint8_t s, uint8_t d) {
        return static_cast<uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa));
    };
    dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b),
           static_cast<uint8_t>(std::lround(oa * 255))};
}

// Inside test of a shape for a point in pixel units (0..w, 0..h); inset shrinks the shape.
bool inside(const std::string& shape, double px, double py, double w, double h, double inset) {
    if (shape == "circle" || shape == "ring" || shape == "gloss") {
        const double rx = w / 2 - inset, ry = h / 2 - inset;
        if (rx <= 0 || ry <= 0)
            return false;
        const double dx = (px - w / 2) / rx, dy = (py - h / 2) / ry;
        return dx * dx + dy * dy <= 1;
    }
    if (shape == "diamond") {
        const double rx = w / 2 - inset, ry = h / 2 - inset;
        return rx > 0 && ry > 0 && std::abs(px - w / 2) / rx + std::abs(py - h / 2) / ry <= 1;
    }
    if (px < inset || py < inset || px > w - inset || py > h - inset)
        return false;
    if (shape != "round")
        return true;
    const double r = std::max(0.0, std::min(w, h) / 4 - inset);
    const double cx = std::clamp(px, inset + r, w - inset - r);
    const double cy = std::clamp(py, inset + r, h - inset - r);
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

// Coverage of one pixel by the shape, from 4 x 4 samples, so edges are smooth.
double coverage(const std::string& shape, int x, int y, double w, double h, double inset) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += inside(shape, x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, w, h, inset);
    return hits / 16.0;
}

void drawCaption(Picture& picture, TTF_Font* font, const std::string& caption, Colour ink, int centreX) {
    if (caption.empty())
        return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, caption.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered)
        fail(picture.name, std::string("caption not drawn: ") + TTF_GetError());
    SDL_Surface* text = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    // Shrink large captions into the picture by sampling; small ones are drawn as they are.
    const double fit = std::min({1.0, picture.width * 0.86 / text->w, picture.height * 0.8 / text->h});
    const int tw = std::max(1, static_cast<int>(text->w * fit));
    const int th = std::max(1, static_cast<int>(text->h * fit));
    const int ox = centreX < 0 ? (picture.width - tw) / 2 : centreX - tw / 2, oy = (picture.height - th) / 2;
    SDL_LockSurface(text);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const int sx = std::min(text->w - 1, static_cast<int>(x / fit));
            const int sy = std::min(text->h - 1, static_cast<int>(y / fit));
            const auto* src = static_cast<const uint8_t*>(text->pixels) + sy * text->pitch + sx * 4;
            const int px = ox + x, py = oy + y;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                continue;
            blend(picture.pixels[static_cast<size_t>(py * picture.width + px)], ink, src[3] / 255.0);
        }
    SDL_UnlockSurface(text);
    SDL_FreeSurface(text);
}

Picture draw(const Recipe& recipe, const std::string& name, Colour fill, Colour edge, Colour ink,
             const std::string& caption, TTF_Font* font) {
    Picture picture;
    picture.name = name;
    picture.width = recipe.width;
    picture.height = recipe.height;
    picture.pixels.assign(static_cast<size_t>(recipe.width * recipe.height), Colour{0, 0, 0, 0});
    const double w = recipe.width, h = recipe.height;
    const double border = std::max(2.0, std::min(w, h) / 16);
    if (recipe.shape == "table" || recipe.shape == "inset_table") {
        // The inset table keeps a thin margin and shows its pockets as dark holes: it is a
        // picture on a panel, with no pocket pictures beneath.
        const bool inset = recipe.shape == "inset_table";
        const double margin = inset ? INSET_TABLE_MARGIN : sheets::BORDER;
        const auto pixels = sheets::drawTablePicture(recipe.width, recipe.height, {fill.r, fill.g, fill.b, fill.a},
                                                     {edge.r, edge.g, edge.b, edge.a}, margin);
        for (size_t i = 0; i < pixels.size(); ++i) {
            picture.pixels[i] = Colour{pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a};
            const int px = static_cast<int>(i % static_cast<size_t>(recipe.width));
            const int py = static_cast<int>(i / static_cast<size_t>(recipe.width));
            if (inset && px >= margin && px < w - margin && py >= margin && py < h - margin) {
                Colour hole{24, 24, 24, 255};
                blend(hole, picture.pixels[i], 1);
                picture.pixels[i] = hole;
            }
        }
        drawCaption(picture, font, caption, ink, recipe.captionX);
        return picture;
    }
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x) {
            Colour& out = picture.pixels[static_cast<size_t>(y * recipe.width + x)];
            const std::string& shape = recipe.shape;
            const double cx = x + 0.5 - w / 2, cy = y + 0.5 - h / 2;
            const double radial = std::sqrt(cx * cx / (w * w / 4) + cy * cy / (h * h / 4));
            if (shape == "pocket") {
                // Black in the middle, the fill colour towards the rim.
                Colour hole = scaled(fill, std::clamp(radial, 0.0, 1.0) * 0.8 + 0.05);
                blend(out, hole, coverage("circle", x, y, w, h, 0));
                continue;
            }
            if (shape == "shadow") {
                Colour dark = fill;
                const double fade = std::clamp(1 - radial * radial, 0.0, 1.0);
                dark.a = static_cast<uint8_t>(fill.a * std::pow(fade, 1.5));
                blend(out, dark, 1);
                continue;
            }
            if (shape == "arrows" || shape == "cross") {
                // Strokes as distances to line segments (pixel units, y down).
                auto distance = [&](double ax, double ay, double bx, double by) {
                    const double px = x + 0.5, py = y + 0.5, dx = bx - ax, dy = by - ay;
                    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    return std::hypot(px - ax - t * dx, py - ay - t * dy);
                };
                double d = 1e9;
                const double stroke = std::max(2.0, std::min(w, h) / 8);
                if (shape == "cross") {
                    d = std::min(distance(w * 0.2, h * 0.2, w * 0.8, h * 0.8), distance(w * 0.8, h * 0.2, w * 0.2, h * 0.8));
                } else {
                    for (double top : {0.15, 0.5})
                        d = std::min({d, distance(w * 0.15, h * top, w * 0.5, h * (top + 0.3)),
                                      distance(w * 0.5, h * (top + 0.3), w * 0.85, h * top)});
                }
                if (recipe.hasEdge)
                    blend(out, edge, std::clamp(stroke / 2 + 1.5 - d, 0.0, 1.0));
                blend(out, fill, std::clamp(stroke / 2 + 0.5 - d, 0.0, 1.0));
                continue;
            }
            if (shape == "dotted") {
                const double angle = std::atan2(cy, cx);
                const bool dash = std::fmod(angle + 4 * 3.14159265358979, 3.14159265358979 / 6) < 3.14159265358979 / 10;
                const double outer = coverage("circle", x, y, w, h, 0);
                const double inner = coverage("circle", x, y, w, h, std::max(2.0, w / 10));
                if (dash)
                    blend(out, fill, std::max(0.0, outer - inner));
                continue;
            }
            if (shape == "power") {
                // Green at the bottom through yellow to red at the top.
                const double t = 1 - (y + 0.5) / h;
                const Colour green{60, 200, 70, 255}, yellow{240, 210, 50, 255}, red{230, 50, 40, 255};
                auto mix = [](Colour a, Colour b, double k) {
                    auto c = [&](uint8_t u, uint8_t v) { return static_cast<uint8_t>(std::lround(u + (v - u) * k)); };
                    return Colour{c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), 255};
                };
                Colour c = t < 0.5 ? mix(green, yellow, t * 2) : mix(yellow, red, t * 2 - 1);
                c.a = fill.a;
                blend(out, c, coverage("round", x, y, w, h, 0));
                continue;
            }
            if (shape == "boards") {
                // Four planks a tile, each its own shade, with dark joints and a faint grain.
                const int plank = static_cast<int>(y * 4 / h);
                const double joint = std::fmod(y * 4.0 / h, 1.0);
                double light = 0.9 + 0.1 * ((plank * 7) % 3) / 2.0;
                light *= 1 + 0.05 * std::sin(x * 0.09 + plank * 1.7 + 2 * std::sin(y * 0.3));
                if (joint < 0.04 || (plank % 2 == 0 && std::abs(x - w * 0.6) < 1))
                    light *= 0.55;
                out = scaled(fill, light);
                continue;
            }
            if (shape == "gradient") {
                out = scaled(fill, 1.25 - 0.5 * y / h);
                continue;
            }
            if (shape == "felt") {
                // A cloth lit from the middle: brighter in the centre, darker towards the edges.
                const double dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
                const double weave = ((x / 2 + y / 2) % 2) ? 1.0 : 0.97;
                out = scaled(fill, (1.15 - 0.45 * std::min(1.0, dx * dx * 0.6 + dy * dy * 0.8)) * weave);
                continue;
            }
            if (shape == "gloss") {
                // A highlight in the upper left, fading out, over a faint rim.
                const double dx = x + 0.5 - w * 0.36, dy = y + 0.5 - h * 0.32;
                const double d = std::sqrt(dx * dx + dy * dy) / (w * 0.32);
                const double c = coverage("circle", x, y, w, h, 0);
                Colour light = fill;
                light.a = static_cast<uint8_t>(fill.a * std::clamp(1 - d, 0.0, 1.0) * 0.85);
                blend(out, light, c);
                continue;
            }
            if (shape == "hbands" || shape == "vbands") {
                // Three equal bands in the fill, edge and ink colours: top to bottom or left to
                // right (a flag).
                const double along = shape == "hbands" ? (y + 0.5) / h : (x + 0.5) / w;
                blend(out, along < 1.0 / 3 ? fill : along < 2.0 / 3 ? edge : ink, 1);
                continue;
            }
            if (shape == "sectors") {
                // A wheel of twelve 30-degree sectors alternating the fill and ink colours, sector
                // a centred 30a degrees clockwise from the top, inside a rim in the edge colour.
                const double outer = coverage("circle", x, y, w, h, 0);
                const double inner = coverage("circle", x, y, w, h, border);
                double angle = std::atan2(cx, -cy) * 180.0 / 3.14159265358979323846;
                if (angle < 0)
                    angle += 360;
                const int sector = static_cast<int>(std::floor((angle + 15) / 30)) % 12;
                blend(out, edge, std::max(0.0, outer - inner));
                blend(out, sector % 2 == 0 ? fill : ink, inner);
                continue;
            }
            if (shape == "ring") {
                const double outer = coverage("circle", x, y, w, h, 0);
                const double inner = coverage("circle", x, y, w, h, std::max(3.0, w / 8));
                blend(out, fill, std::max(0.0, outer - inner));
                continue;
            }
            if (shape != "rect" && shape != "round" && shape != "circle" && shape != "diamond")
                fail(recipe.name, "unknown shape " + shape);
            if (recipe.hasEdge) {
                // The edge colour is the outer band; the fill covers it inside the border.
                blend(out, edge, coverage(shape, x, y, w, h, 0));
                blend(out, fill, coverage(shape, x, y, w, h, border));
            } else {
                blend(out, fill, coverage(shape, x, y, w, h, 0));
            }
        }
    drawCaption(picture, font, caption, ink, recipe.captionX);
    return picture;
}

// Shelf packing, tallest first, with a gap of two pixels so that sampling never bleeds.
void pack(std::vector<Picture>& pictures, int& sheetWidth, int& sheetHeight) {
    const int gap = 2;
    int widest = 0;
    for (const Picture& p : pictures) widest = std::max(widest, p.width);
    sheetWidth = std::max(1024, widest + 2 * gap);
    std::vector<Picture*> order;
    for (Picture& p : pictures) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(),
                     [](const Picture* a, const Picture* b) { return a->height > b->height; });
    int x = gap, y = gap, shelf = 0;
    for (Picture* p : order) {
        if (x + p->width + gap > sheetWidth) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        p->x = x;
        p->y = y;
        x += p->width + gap;
        shelf = std::max(shelf, p->height);
    }
    sheetHeight = y + shelf + gap;
}

std::string point(int a, int b) {
    // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    return "{" + std::to_string(a) + "," + std::to_string(b) + "}";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

void writePlist(const std::string& path, const std::vector<Picture>& pictures, const std::string& textureName,
                int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        << "  <key>frames</key>\n  <dict>\n";
    std::vector<const Picture*> byName;
    for (const Picture& p : pictures) byName.push_back(&p);
    std::sort(byName.begin(), byName.end(),
              [](const Picture* a, const Picture* b) { return a->name < b->name; });
    for (const Picture* p : byName) {
        out << "    <key>" << p->name << "</key>\n    <dict>\n"
            << "      <key>frame</key><string>{" << point(p->x, p->y) << "," << point(p->width, p->height)
            << "}</string>\n"
            << "      <key>offset</key><string>{0,0}</string>\n"
            << "      <key>rotated</key><false/>\n"
            << "      <key>sourceColorRect</key><string>{{0,0}," << point(p->width, p->height)
            << "}</string>\n"
            << "      <key>sourceSize</key><string>" << point(p->width, p->height) << "</string>\n"
            << "    </dict>\n";
    }
    out << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
        << "    <key>format</key><integer>2</integer>\n"
        << "    <key>size</key><string>" << point(width, height) << "</string>\n"
        << "    <key>textureFileName</key><string>" << textureName << "</string>\n"
        << "  </dict>\n</dict>\n</plist>\n";
    if (!out)
        fail(path, "not written");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: sheet-gen RECIPE FONT OUT_PLIST OUT_TEXTURE\n";
        return 2;
    }
    const std::string recipePath = argv[1];
    if (TTF_Init() != 0)
        fail("ttf", TTF_GetError());
    TTF_Font* font = TTF_OpenFont(argv[2], 48);
    if (!font)
        fail(argv[2], TTF_GetError());

    std::ifstream in(recipePath);
    if (!in)
        fail(recipePath, "cannot be read");
    std::vector<Picture> pictures;
    std::set<std::string> names;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const size_t hash = line.find('#');
        const size_t quote = line.find('"');
        if (hash != std::string::npos && (quote == std::string::npos || hash < quote))
            line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        const std::string where = recipePath + ":" + std::to_string(lineNumber);
        const Recipe r = parseLine(line, where);
        auto add = [&](const std::string& name, Colour fill, Colour edge, const std::string& caption) {
            if (!names.insert(name).second)
                fail(where, "frame " + name + " is drawn twice");
            pictures.push_back(draw(r, name, fill, edge, r.ink, caption, font));
        };
        if (r.kind == "frame") {
            add(r.name + ".png", r.fill, r.edge, r.caption);
        } else if (r.kind == "button") {
            add(r.name + "_unpressed.png", r.fill, r.edge, r.caption);
            add(r.name + "_pressed.png", scaled(r.fill, 0.72), scaled(r.edge, 0.72), r.caption);
            add(r.name + "_disabled.png", grey(r.fill), grey(r.edge), r.caption);
        } else {
            add(r.name + "_unchecked.png", r.fill, r.edge, "");
            add(r.name + "_checked.png", r.fill, r.edge, r.caption.empty() ? "\u2713" : r.caption);
        }
    }
    if (pictures.empty())
        fail(recipePath, "no frames");

    int width = 0, height = 0;
    pack(pictures, width, height);
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet)
        fail("sheet", SDL_GetError());
    SDL_LockSurface(sheet);
    auto* bytes = static_cast<uint8_t*>(sheet->pixels);
    std::fill(bytes, bytes + static_cast<size_t>(sheet->pitch) * height, 0);
    for (const Picture& p : pictures)
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Colour c = p.pixels[static_cast<size_t>(y * p.width + x)];
                uint8_t* dst = bytes + (p.y + y) * sheet->pitch + (p.x + x) * 4;
                dst[0] = c.r;
                dst[1] = c.g;
                dst[2] = c.b;
                dst[3] = c.a;
            }
    SDL_UnlockSurface(sheet);
    if (IMG_SavePNG(sheet, argv[4]) != 0)
        fail(argv[4], IMG_GetError());
    SDL_FreeSurface(sheet);

    std::string textureName = argv[4];
    textureName = textureName.substr(textureName.find_last_of('/') + 1);
    writePlist(argv[3], pictures, textureName, width, height);
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}
