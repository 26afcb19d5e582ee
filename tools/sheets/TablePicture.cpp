/*
 * Paints a pool table seen from above by asking, for a grid of sample points in each pixel, what
 * colour the table has there. The table's measurements are read once per picture from the
 * reference configuration, so the drawing follows the same numbers as that table. One function
 * then classifies a point by testing the table's parts in a fixed order, where the first match
 * wins. The caller's loop maps pixels to table units, averages the samples and turns the result
 * into straight-alpha colours, rows from the top.
 */
#include "TablePicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "physics/ReferenceTable.h"

namespace sheets {

namespace {

// The cushions' cores are rounded by this much in the physics: their noses lie this far out.
constexpr double CUSHION_ROUNDING = 10;
constexpr double RAIL_WIDTH = 50;       // from the table's edge to the cushions' backs
constexpr double CORNER_ROUNDING = 36;  // of the rails' outer corners
constexpr int SAMPLES = 3;              // per pixel and axis

struct Point {
    double x = 0, y = 0;
};

// Lengths and places are in table units with y pointing up; only the pixel loop converts to and
// from pixels.
struct Geometry {
    double width = 0, height = 0;
    // The corners must run around the quadrilateral in order, since the distance test joins each
    // to the next and the last to the first.
    std::vector<std::array<Point, 4>> cushions;
    struct Pocket {
        Point centre;
        double radius = 0, rim = 0;
    };
    std::vector<Pocket> pockets;
    double playMinX = 0, playMinY = 0, playMaxX = 0, playMaxY = 0;
    double headString = 0;
    Point footSpot;
};

// Works on its own copy of the configuration because operator[] inserts missing keys; such a key
// reads as 0 instead of failing.
Geometry readGeometry() {
    std::map<std::string, double> v(pool::referenceTableConfig().begin(), pool::referenceTableConfig().end());
    Geometry g;
    g.width = v["table_size_0"];
    g.height = v["table_size_1"];
    // Counts up until an index has no first coordinate, so a gap in the numbering ends the list
    // there.
    for (int i = 0; v.count("table_edge_" + std::to_string(i) + "_0"); ++i) {
        std::array<Point, 4> quad;
        for (int k = 0; k < 4; ++k) {
            const std::string prefix = "table_edge_" + std::to_string(i) + "_";
            quad[static_cast<size_t>(k)] = {v[prefix + std::to_string(2 * k)], v[prefix + std::to_string(2 * k + 1)]};
        }
        g.cushions.push_back(quad);
    }
    for (int i = 0; v.count("pockets_" + std::to_string(i) + "_0"); ++i) {
        const std::string prefix = "pockets_" + std::to_string(i) + "_";
        Geometry::Pocket p;
        p.centre = {v[prefix + "0"], v[prefix + "1"]};
        p.radius = v[prefix + "2"];
        // Fields 3 and 4 are a point on the rim, so the rim's radius is that point's distance from
        // the centre.
        p.rim = std::hypot(v[prefix + "3"] - p.centre.x, v[prefix + "4"] - p.centre.y);
        g.pockets.push_back(p);
    }
    g.playMinX = v["playing_area_0"];
    g.playMinY = v["playing_area_1"];
    g.playMaxX = v["playing_area_2"];
    g.playMaxY = v["playing_area_3"];
    g.headString = v["breaking_area_2"];
    // The rack's apex stands on the foot spot.
    g.footSpot = {v["ball_positions_1_0"], v["ball_positions_1_1"]};
    return g;
}

double segmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Clamping t keeps the nearest point on the segment; a segment of zero length falls back to
    // its end a.
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from a convex quadrilateral (0 inside).
double quadDistance(Point p, const std::array<Point, 4>& q) {
    bool inside = true;
    double nearest = 1e18;
    double sign = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Point a = q[i], b = q[(i + 1) % 4];
        // The sign tells on which side of the edge p lies. Inside, the signs agree, whichever way
        // the corners run; a zero, on the edge's line, decides nothing.
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross != 0) {
            if (sign == 0)
                sign = cross > 0 ? 1 : -1;
            else if ((cross > 0 ? 1 : -1) != sign)
                inside = false;
        }
        nearest = std::min(nearest, segmentDistance(p, a, b));
    }
    return inside ? 0 : nearest;
}

struct Shade {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

// The alpha of c is ignored, so cloth and rail are painted solid. The clamp is needed because
// lighting factors can exceed 1.
Shade opaque(Rgba c, double factor) {
    auto channel = [&](uint8_t v) { return std::clamp(v * factor, 0.0, 255.0); };
    return {channel(c.r), channel(c.g), channel(c.b), 255};
}

// The colour of one point of the table (table units, y up).
Shade shadeAt(const Geometry& g, Point p, double pixelsPerUnit, Rgba cloth, Rgba rail, double border) {
    // Rounded outer outline of the rails; outside it the table's shadow on the floor.
    const double hx = g.width / 2, hy = g.height / 2;
    // Signed distance to a rounded rectangle: negative inside, positive outside. Halfway up the
    // left edge qx is 36 and qy negative, giving 36 - 36 = 0; 50 units further in, qx is -14 and
    // the result -50.
    const double qx = std::abs(p.x - hx) - (hx - CORNER_ROUNDING), qy = std::abs(p.y - hy) - (hy - CORNER_ROUNDING);
    const double outline = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
                           CORNER_ROUNDING;
    if (outline > 0) {
        // Outline is turned into pixels because border is in pixels; the shadow ends one border
        // away. At half of it fade is 0.5 and alpha 30.
        const double fade = std::max(0.0, 1 - outline * pixelsPerUnit / border);
        return {0, 0, 0, 120 * fade * fade};
    }
    // Holes come before cushions and wood so that they cut through both.
    for (const Geometry::Pocket& pocket : g.pockets) {
        const double d = std::hypot(p.x - pocket.centre.x, p.y - pocket.centre.y);
        if (d < pocket.radius)
            return {};  // the hole
    }
    for (const auto& cushion : g.cushions) {
        const double d = quadDistance(p, cushion);
        if (d <= CUSHION_ROUNDING)
            // Rubber under cloth: darker than the bed, lit along its nose.
            return opaque(cloth, 0.7 + 0.12 * d / CUSHION_ROUNDING);
    }
    // Tested after the cushions, which therefore cover the rim. The shade rises from 0.6 at the
    // hole to 1 outside. A rim no wider than the hole never gets here, so the division is by a
    // positive number.
    for (const Geometry::Pocket& pocket : g.pockets) {
        const double d = std::hypot(p.x - pocket.centre.x, p.y - pocket.centre.y);
        if (d < pocket.rim)
            return opaque(Rgba{34, 24, 18, 255}, 1 - 0.4 * (pocket.rim - d) / (pocket.rim - pocket.radius));
    }
    const bool bed = p.x > RAIL_WIDTH && p.x < g.width - RAIL_WIDTH && p.y > RAIL_WIDTH && p.y < g.height - RAIL_WIDTH;
    if (bed) {
        // The cloth, lit from above the middle, with the head string and the foot spot chalked on.
        const double dx = (p.x - hx) / hx, dy = (p.y - hy) / hy;
        // Falls from 1.1 in the middle to no less than 0.85 towards the corners.
        double light = 1.1 - 0.25 * std::min(1.0, dx * dx * 0.5 + dy * dy * 0.7);
        const bool onString = std::abs(p.x - g.headString) < 1.5 && p.y > g.playMinY && p.y < g.playMaxY;
        const bool onSpot = std::hypot(p.x - g.footSpot.x, p.y - g.footSpot.y) < 5;
        if (onString || onSpot)
            light *= 1.18;
        return opaque(cloth, light);
    }
    // Wood: lighter towards the inner edge, darker at the outer bevel, with a faint grain along
    // the rail.
    const double fromEdge = -outline;
    // The nearer edge decides which way the rail runs, and so the direction of the grain.
    const bool alongX = std::min(p.y, g.height - p.y) < std::min(p.x, g.width - p.x);
    const double along = alongX ? p.x : p.y, across = alongX ? p.y : p.x;
    double light = 0.85 + 0.25 * std::min(1.0, fromEdge / RAIL_WIDTH);
    // The bevel's factor reaches 1 at 6 units, so it joins the plain wood without a step.
    if (fromEdge < 6)
        light *= 0.75 + 0.25 * fromEdge / 6;
    light *= 1 + 0.05 * std::sin(along * 0.045 + 3 * std::sin(across * 0.11));
    // Sights: a pearl diamond every eighth of the long rails and quarter of the short ones,
    // midway across the rail.
    const double step = (g.playMaxX - g.playMinX) / 8;
    const double middle = RAIL_WIDTH / 2;
    for (int k = 1; k < 8; ++k) {
        if (k == 4)
            continue;  // the side pocket
        const double x = g.playMinX + k * step;
        for (double y : {middle, g.height - middle})
            if (std::abs(p.x - x) + std::abs(p.y - y) < 9)
                return opaque(Rgba{240, 232, 205, 255}, 1);
    }
    // Reuses the long rails' step, which gives quarters when the playing area is twice as long as
    // it is high.
    for (int k = 1; k < 4; ++k) {
        const double y = g.playMinY + k * step;
        for (double x : {middle, g.width - middle})
            if (std::abs(p.x - x) + std::abs(p.y - y) < 9)
                return opaque(Rgba{240, 232, 205, 255}, 1);
    }
    return opaque(rail, light);
}

}  // namespace

std::vector<Rgba> drawTablePicture(int width, int height, Rgba cloth, Rgba rail, double border) {
    const Geometry g = readGeometry();
    // The height alone sets the scale, and the table starts one border from the left, so the width
    // has to match the table's proportions for equal margins.
    const double pixelsPerUnit = (height - 2.0 * border) / g.height;
    std::vector<Rgba> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            Shade sum;
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const double x = px + (sx + 0.5) / SAMPLES, y = py + (sy + 0.5) / SAMPLES;
                    // Flips y. For example, with height 420, border 10 and a table 800 high, the
                    // scale is 0.5: y = 10 maps to 800 and y = 410 to 0.
                    const Point p{(x - border) / pixelsPerUnit, (height - border - y) / pixelsPerUnit};
                    const Shade s = shadeAt(g, p, pixelsPerUnit, cloth, rail, border);
                    const double alpha = s.a / 255;
                    // Colours are weighted by alpha so that transparent samples do not darken
                    // edges.
                    sum.r += s.r * alpha, sum.g += s.g * alpha, sum.b += s.b * alpha, sum.a += s.a;
                }
            const double n = SAMPLES * SAMPLES;
            Rgba& c = out[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
            const double alpha = sum.a / n / 255;
            c.a = static_cast<uint8_t>(std::lround(alpha * 255));
            // Dividing by alpha undoes the weighting, and the test avoids dividing by zero. With
            // three of nine samples opaque at red 200 and the rest in a hole, the mean is 66.7 and
            // alpha a third, so red is 200 again and c.a is 85.
            if (alpha > 0) {
                c.r = static_cast<uint8_t>(std::lround(std::clamp(sum.r / n / alpha, 0.0, 255.0)));
                c.g = static_cast<uint8_t>(std::lround(std::clamp(sum.g / n / alpha, 0.0, 255.0)));
                c.b = static_cast<uint8_t>(std::lround(std::clamp(sum.b / n / alpha, 0.0, 255.0)));
            }
        }
    return out;
}

}  // namespace sheets
