/*
 * Decides where the cue ball may be put and whether cushion corners obstruct an aim line. The
 * tests read the configuration's rectangles, pocket circles and cushion quadrilaterals, plus the
 * live ball bodies, and without a configuration they answer false. isValidCueBallPosition combines
 * them, while the nearest-position search looks at the area alone, so its result can still overlap
 * a ball. setCueBallPos changes the table and does not check validity itself, so a caller that
 * needs a legal spot must ask first.
 */
#include "physics/Engine.h"

#include <algorithm>
#include <cmath>

// The engine's placement and geometry tests: where the cue ball may be put down, and what the
// aim lines ask of the table.
namespace pool {

namespace {

constexpr double ROUNDING = 100000000.0;
// Rounds of one unit in the nearest-position search before it gives up and clamps.
constexpr int MAX_SEARCH_ROUNDS = 1000000;

double round8(double c) { return roundTo(c, ROUNDING); }

cpVect round8(cpVect v) { return cpvround(v, ROUNDING); }

double length(cpVect v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

cpVect Engine::cpvroundStatic(cpVect v) { return cpvround(v, ROUNDING); }

// All four borders count as inside. A rectangle whose left exceeds its right, or bottom its top,
// contains nothing.
bool Engine::isInArea(cpVect p, double left, double bottom, double right, double top) const {
    return left <= p.x && p.x <= right && bottom <= p.y && p.y <= top;
}

// The numbered area fields run left, bottom, right, top.
bool Engine::isInBreakingArea(cpVect p) const {
    return config_ != nullptr && isInArea(p, config_->breaking_area_0, config_->breaking_area_1,
                                          config_->breaking_area_2, config_->breaking_area_3);
}

bool Engine::isInPlayingArea(cpVect p) const {
    return config_ != nullptr && isInArea(p, config_->playing_area_0, config_->playing_area_1,
                                          config_->playing_area_2, config_->playing_area_3);
}

bool Engine::isInEmptyArea(cpVect p) const {
    return config_ != nullptr && isInArea(p, config_->empty_area_0, config_->empty_area_1,
                                          config_->empty_area_2, config_->empty_area_3);
}

// A band in y alone: x is not looked at.
bool Engine::isUnderTable(cpVect p) const {
    return config_ != nullptr && config_->under_table_area_1 <= p.y &&
           p.y <= config_->under_table_area_3;
}

bool Engine::isInPocket(cpVect p) const {
    if (config_ == nullptr) {
        return false;
    }
    for (const Pocket& pocket : config_->pockets) {
        const double dx = p.x - pocket.x;
        const double dy = p.y - pocket.y;
        // Measured from the ball's centre, so a ball overhanging the rim is not yet in the pocket.
        if (dx * dx + dy * dy < pocket.radius * pocket.radius) {
            return true;
        }
    }
    return false;
}

bool Engine::isOverlappedWithBall(cpVect p) const {
    if (config_ == nullptr) {
        return false;
    }
    const double diameter = config_->ball_radius + config_->ball_radius;
    for (const auto& object : objects_) {
        // The cue ball is skipped so that its present position cannot block its own placement.
        if (!object->isType(PhysicalObject::BALL) || object->isType(PhysicalObject::CUE_BALL)) {
            continue;
        }
        const cpVect b = chipmunk::getPosition(cpShapeGetBody(object->getShape()));
        // Rounding before the comparison lets touching balls pass: with a radius of 10, a squared
        // distance of 399.999999999 becomes 400, which is not below 400.
        const double squared = round8((b.x - p.x) * (b.x - p.x) + (b.y - p.y) * (b.y - p.y));
        if (squared < diameter * diameter) {
            return true;
        }
    }
    return false;
}

double Engine::posAndSegmentDist(cpVect p, cpVect a, cpVect b) {
    // A segment of zero length would make the projection below divide zero by zero.
    if (a.x == b.x && a.y == b.y) {
        return length(cpv(p.x - a.x, p.y - a.y));
    }
    const double abx = b.x - a.x;
    const double aby = b.y - a.y;
    // t is where p projects onto the line, 0 at a and 1 at b. For a (0,0), b (10,0) and p (13,4),
    // t is 1.3, so the distance is taken to b: 5.
    const double t = ((p.x - a.x) * abx + (p.y - a.y) * aby) / (abx * abx + aby * aby);
    if (t < 0) {
        return length(cpv(p.x - a.x, p.y - a.y));
    }
    if (t > 1) {
        return length(cpv(p.x - b.x, p.y - b.y));
    }
    return length(cpv(p.x - (a.x + t * abx), p.y - (a.y + t * aby)));
}

// Counts the sides met going from p towards smaller x; an odd count means inside. In a square from
// (0,0) to (10,10), (4,5) meets the left side only, while (12,5) meets both left and right.
bool tableEdgeContainsPos(const TableEdge& e, cpVect p) {
    const cpVect corners[4] = {cpv(e.x0, e.y0), cpv(e.x1, e.y1), cpv(e.x2, e.y2), cpv(e.x3, e.y3)};
    bool inside = false;
    for (int i = 0; i < 4; ++i) {
        const cpVect a = corners[i];
        const cpVect b = corners[(i + 1) % 4];
        if (a.x > p.x && b.x > p.x) {
            continue;
        }
        if (a.y > p.y && b.y > p.y) {
            continue;
        }
        // Skipping level sides also keeps the slope division below from dividing by zero.
        if (a.y == b.y || (a.y < p.y && b.y < p.y)) {
            continue;
        }
        if (a.x == b.x) {
            inside = !inside;
            continue;
        }
        const double x = a.x + (p.y - a.y) / ((b.y - a.y) / (b.x - a.x));
        // The product is negative only when the crossing lies strictly between the side's two
        // ends.
        if (p.x >= x && (x - a.x) * (x - b.x) < 0) {
            inside = !inside;
        }
    }
    return inside;
}

bool Engine::isOnEdge(cpVect p) const {
    if (config_ == nullptr) {
        return false;
    }
    const double r = config_->ball_radius;
    for (const TableEdge& e : config_->table_edges) {
        const cpVect p0 = cpv(e.x0, e.y0);
        const cpVect p1 = cpv(e.x1, e.y1);
        const cpVect p2 = cpv(e.x2, e.y2);
        const cpVect p3 = cpv(e.x3, e.y3);
        // A ball of radius 12 is on the edge when its centre is less than 22 from one of these
        // three sides. The side from the fourth corner to the first is not measured.
        if (posAndSegmentDist(p, p0, p1) - CUSHION_RADIUS < r ||
            posAndSegmentDist(p, p1, p2) - CUSHION_RADIUS < r ||
            posAndSegmentDist(p, p2, p3) - CUSHION_RADIUS < r) {
            return true;
        }
    }
    // Catches centres deep inside a cushion, too far from its measured sides for the first loop.
    for (const TableEdge& e : config_->table_edges) {
        if (tableEdgeContainsPos(e, p)) {
            return true;
        }
    }
    return false;
}

// Measures how near each cushion's second and third corners come to the path of the ball's centre;
// crossing a side is not tested.
bool Engine::isBlockedByEdges(cpVect from, cpVect to) const {
    if (config_ == nullptr) {
        return false;
    }
    const double r = config_->ball_radius;
    for (const TableEdge& e : config_->table_edges) {
        if (posAndSegmentDist(cpv(e.x1, e.y1), from, to) - CUSHION_RADIUS < r ||
            posAndSegmentDist(cpv(e.x2, e.y2), from, to) - CUSHION_RADIUS < r) {
            return true;
        }
    }
    return false;
}

bool Engine::isValidCueBallPosition(cpVect p, bool breaking) const {
    if (breaking ? !isInBreakingArea(p) : !isInPlayingArea(p)) {
        return false;
    }
    if (isOverlappedWithBall(p)) {
        return false;
    }
    // The empty area is accepted without the pocket and cushion tests, so a configuration must
    // keep it clear of both. Balls are still checked, above.
    if (isInEmptyArea(p)) {
        return true;
    }
    if (isInPocket(p)) {
        return false;
    }
    return !isOnEdge(p);
}

// Moves p one unit per axis and round towards the box, stopping once the area holds it. With the
// left border of both at 100, an x of 97.5 ends at 100.5, not on the border.
cpVect Engine::findNearestValidPos(cpVect p, cpBB box, bool breaking) const {
    if (config_ == nullptr) {
        return p;
    }
    const auto inArea = [this, breaking](cpVect q) {
        return breaking ? isInBreakingArea(q) : isInEmptyArea(q);
    };
    for (int round = 0; !inArea(p); ++round) {
        const cpVect before = p;
        if (p.x < box.l) {
            p.x += 1;
        }
        if (p.x > box.r) {
            p.x -= 1;
        }
        if (p.y > box.t) {
            p.y -= 1;
        }
        if (p.y < box.b) {
            p.y += 1;
        }
        // In a box from 0 to 0.5, an x of -0.2 goes to 0.8 and back, so nothing moves. A NaN
        // coordinate never equals itself, so the round limit ends that search.
        if ((p.x == before.x && p.y == before.y) || round >= MAX_SEARCH_ROUNDS) {
            // A box outside the area or narrower than one unit never leads in: clamp instead
            // of searching forever.
            const double left = breaking ? config_->breaking_area_0 : config_->empty_area_0;
            const double bottom = breaking ? config_->breaking_area_1 : config_->empty_area_1;
            const double right = breaking ? config_->breaking_area_2 : config_->empty_area_2;
            const double top = breaking ? config_->breaking_area_3 : config_->empty_area_3;
            // std::clamp requires its lower bound not to exceed the upper one; std::max ensures
            // that for an inverted area.
            return cpv(std::clamp(p.x, left, std::max(left, right)),
                       std::clamp(p.y, bottom, std::max(bottom, top)));
        }
    }
    return p;
}

cpVect Engine::findNearestValidPosInBreakingArea(cpVect p, cpBB box) const {
    return findNearestValidPos(p, box, true);
}

cpVect Engine::findNearestValidPosInEmptyArea(cpVect p, cpBB box) const {
    return findNearestValidPos(p, box, false);
}

void Engine::setCueBallPos(cpVect p) {
    // Chipmunk ends the process on a position that is not finite.
    if (cueBall_ == nullptr || !std::isfinite(p.x * ROUNDING) || !std::isfinite(p.y * ROUNDING)) {
        return;
    }
    // Any position but the off-table one puts a pocketed cue ball back in play.
    if (!(p.x == OFF_TABLE && p.y == OFF_TABLE)) {
        cueBall_->setProperty(PhysicalObject::PROPERTY_POCKETED, 0);
        cueBall_->setProperty(PhysicalObject::PROPERTY_REMOVED, 0);
        cueBall_->setProperty(PhysicalObject::PROPERTY_IN_POCKET, 0);
    }
    cpBodySetPosition(cpShapeGetBody(cueBall_->getShape()), round8(p));
}

}  // namespace pool
