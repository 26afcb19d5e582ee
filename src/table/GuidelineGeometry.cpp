/*
 * Finds where an aim line first meets a ball or a cushion, and supplies the vector helpers used to
 * draw the outcome. findFirstContact takes the closest ball on the line and turns to the cushions
 * when there is none or an edge is in the way. Ball contacts are solved as a quadratic; cushion
 * contacts start from the empty area's boundary and step on until the engine rejects the position.
 * No results are kept between calls, but the cushion answers depend on the shared Engine.
 */
#include "table/GuidelineGeometry.h"

#include <cmath>
#include <limits>

#include "model/Ball.h"
#include "model/Match.h"
#include "physics/Engine.h"

namespace pool {

namespace {

// The boundary itself counts as inside; a coordinate that is not a number does not.
bool inside(cpVect p, cpBB a) {
    return a.l <= p.x && p.x <= a.r && a.b <= p.y && p.y <= a.t;
}

}  // namespace

// cpBBNew takes left, bottom, right and top, so the four configuration values must be in that
// order.
cpBB GuidelineGeometry::emptyArea(const GameConfig& c) {
    return cpBBNew(c.empty_area_0, c.empty_area_1, c.empty_area_2, c.empty_area_3);
}

// TINY vanishes in rounding at ordinary lengths. It matters for the zero vector, which comes back
// as (0, 0) instead of a division of zero by zero.
cpVect GuidelineGeometry::normalised(cpVect a) {
    const double length = std::sqrt(a.x * a.x + a.y * a.y) + TINY;
    return cpv(a.x / length, a.y / length);
}

double GuidelineGeometry::cutAngle(cpVect u, cpVect ghost, cpVect from) {
    return std::acos(cpvdot(u, normalised(cpvsub(ghost, from))));
}

// THIN_CUT is about 15 degrees: a 70 degree cut is 20 away from the right angle and solid, an 80
// degree cut is 10 away and dotted.
bool GuidelineGeometry::isSolidCut(double cut) {
    return std::fabs(M_PI / 2 - cut) >= THIN_CUT;
}

// The sign of k tells on which side of the aim the ball leaves. With d = (1, 0) and u = (0.8,
// 0.6), k is positive and the result is (0.6, -0.8), which still points forward along d. A full
// hit has k = 0 and takes the second form.
cpVect GuidelineGeometry::deflection(cpVect d, cpVect u) {
    const double k = std::atan2(d.x * u.y - d.y * u.x, cpvdot(d, u));
    return k < 0 ? cpv(-u.y, u.x) : cpv(u.y, -u.x);
}

// Solves |start + t * direction - ballPos| = 2 * radius for t. From (0, 0) along (1, 0) with
// radius 1 and a ball at (10, 0), tm is 10 and h is 2, so t is 8, the earlier of the two touching
// points. When the midpoint lies behind the start, the later root is taken.
cpVect GuidelineGeometry::findBallGhostPos(cpVect start, cpVect direction, cpVect ballPos, double radius) {
    const cpVect d = cpvsub(start, ballPos);
    const double qa = cpvdot(direction, direction);
    const double qb = 2 * cpvdot(direction, d);
    const double qk = cpvdot(d, d) - (2 * radius) * (2 * radius);
    const double disc = qb * qb - 4 * qa * qk;
    const double tm = -0.5 * qb / qa;
    const double h = 0.5 * std::sqrt(disc) / qa;
    const double t = tm < 0 ? tm + h : tm - h;
    return cpvadd(start, cpvmult(direction, t));
}

std::optional<cpVect> GuidelineGeometry::findEdgeGhostPos(cpVect start, cpVect v, cpBB area) {
    const Engine& engine = Engine::getInstance();
    // Tries the left or right side first. A vertical direction divides by zero here and gives no
    // finite y, so the check below moves on to the top or bottom side.
    cpVect pt = v.x > 0 ? cpv(area.r, start.y + v.y * ((area.r - start.x) / v.x))
                        : cpv(area.l, start.y + v.y * ((area.l - start.x) / v.x));
    pt = Engine::cpvroundStatic(pt);
    if (!inside(pt, area)) {
        pt = v.y > 0 ? cpv(start.x + v.x * ((area.t - start.y) / v.y), area.t)
                     : cpv(start.x + v.x * ((area.b - start.y) / v.y), area.b);
    }
    // A start outside the area may have a cushion between it and the boundary point; the walk then
    // begins at the start itself.
    if (!inside(start, area) &&
        (engine.isBlockedByEdges(start, pt) || !engine.isValidCueBallPosition(pt, false))) {
        pt = start;
    }
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y))
        return std::nullopt;
    // The walk may take no more steps than the table's diagonal holds; a line that stays valid
    // that long leads nowhere on this table.
    const double step = std::sqrt(v.x * v.x + v.y * v.y);
    if (engine.isValidCueBallPosition(pt, false)) {
        const GameConfig* config = &EIGHT_BALL_CONFIG;
        const double reach = std::hypot(config->table_size_0, config->table_size_1);
        if (!(step > 0) || !std::isfinite(step))
            return std::nullopt;
        // With a diagonal of 500 and a step of 1, the 501st step gives up.
        const double maxSteps = std::ceil(reach / step);
        double steps = 0;
        while (engine.isValidCueBallPosition(cpvadd(pt, v), false)) {
            if (++steps > maxSteps)
                return std::nullopt;
            pt = cpvadd(pt, v);
        }
        // Moves onto the first invalid position, so that the subtraction at the end returns the
        // last valid one. If the boundary point was invalid from the outset, the result is one
        // step before it.
        pt = cpvadd(pt, v);
    }
    return cpvsub(pt, v);
}

Ball* GuidelineGeometry::findClosestBall(const Match* match, const Ball* from, cpVect direction) {
    const GameConfig& c = match->getMatchType();
    double best = std::sqrt(c.table_size_0 * c.table_size_0 + c.table_size_1 * c.table_size_1);
    const double diameter = 2 * c.ball_radius;
    const Ball* cueBall = match->getCueBall();
    const cpVect start = from->getPos();
    Ball* result = nullptr;
    for (Ball* ball : match->getBalls()) {
        if (ball == cueBall || ball == from || ball->isPocketed())
            continue;
        const cpVect pos = ball->getPos();
        const double dist = cpvlength(cpvsub(start, pos));
        // The ghost is at least dist - diameter away from the start, so such a ball cannot beat
        // the best one.
        if (dist >= diameter + best)
            continue;
        // w is the length of the tangent from the start to the circle of radius `diameter` around
        // the ball. With a unit direction, the point w along the line falls inside that circle
        // exactly when the line cuts it ahead of the start: at dist 10 and diameter 2, w is about
        // 9.8, and a ball straight ahead is 0.2 from that point.
        const double w = std::sqrt(dist * dist - diameter * diameter);
        if (cpvlengthsq(cpvsub(cpvadd(start, cpvmult(direction, w)), pos)) >= diameter * diameter)
            continue;
        const cpVect ghost = findBallGhostPos(start, direction, pos, c.ball_radius);
        const double n = cpvlength(cpvsub(start, ghost));
        if (n < best) {
            best = n;
            result = ball;
        }
    }
    return result;
}

bool GuidelineGeometry::isZeroEdge(const TableEdge& e) {
    return e.x0 == 0 && e.y0 == 0 && e.x1 == 0 && e.y1 == 0 && e.x2 == 0 && e.y2 == 0 && e.x3 == 0 &&
           e.y3 == 0;
}

TableEdge GuidelineGeometry::findClosestEdge(const Match* match, const Ball* from, cpVect direction) {
    const GameConfig& c = match->getMatchType();
    if (c.table_edge_count <= 0)
        return TableEdge{};
    const cpBB area = emptyArea(c);
    const double cx = area.l + (area.r - area.l) * 0.5;
    const double cy = area.b + (area.t - area.b) * 0.5;
    const std::optional<cpVect> ghost = findEdgeGhostPos(from->getPos(), direction, area);
    if (!ghost)
        return TableEdge{};
    const cpVect g = *ghost;
    for (const TableEdge& e : c.table_edges) {
        const double minX = std::fmin(e.x1, e.x2), maxX = std::fmax(e.x1, e.x2);
        const double minY = std::fmin(e.y1, e.y2), maxY = std::fmax(e.y1, e.y2);
        // The ghost must lie strictly within the segment's x range and in the same half of the
        // table; the y range is tried only when the x range does not fit. The first match in table
        // order wins.
        if (minX < g.x && g.x < maxX) {
            if ((maxY < cy && g.y < cy) || (minY > cy && g.y > cy))
                return e;
        } else if (minY < g.y && g.y < maxY) {
            if ((maxX < cx && g.x < cx) || (minX > cx && g.x > cx))
                return e;
        }
    }
    return TableEdge{};
}

GuidelineContact GuidelineGeometry::findFirstContact(const Match* match, cpVect direction) {
    const GameConfig& c = match->getMatchType();
    const Engine& engine = Engine::getInstance();
    const Ball* cueBall = match->getCueBall();
    const cpVect p = cueBall->getPos();
    GuidelineContact contact;
    Ball* first = findClosestBall(match, cueBall, direction);
    if (first) {
        const cpVect ghost = findBallGhostPos(p, direction, first->getPos(), c.ball_radius);
        // No farther ball is tried when this one is ruled out.
        if (!engine.isOnEdge(ghost) && !engine.isBlockedByEdges(p, ghost)) {
            contact.ghost = ghost;
            contact.ball = first;
            return contact;
        }
    }
    contact.ghost = findEdgeGhostPos(p, direction, emptyArea(c));
    return contact;
}

}  // namespace pool
