/*
 * Works out, without a view, which lines, cones and ghosts a guideline shows for one aim.
 * computeGuidelineDrawing makes a Planner for the call; its run finds the first contact, stores
 * the cue ball's position and the first ghost, and fills in the cue path. A ball contact then goes
 * to oneBall or twoBall, a cushion contact to rebound or a lone ghost. These write into one
 * GuidelineDrawing through the small helpers, and whatever they leave untouched stays hidden by
 * default.
 */
#include "table/GuidelineDrawing.h"

#include <algorithm>
#include <cmath>

#include "model/Ball.h"
#include "model/Match.h"
#include "physics/Engine.h"
#include "physics/GameConfig.h"
#include "model/MatchState.h"

namespace pool {

namespace {

using G = GuidelineGeometry;

// Good for one run: out_ only gathers shapes and is not reset. The match, its configuration and
// the aim are held by pointer or reference, so they must outlive the planner.
class Planner {
  public:
    Planner(const Match* match, cpVect direction, const GuidelineAim& aim)
        : match_(match), config_(match->getMatchType()), d_(direction), aim_(aim),
          r_(config_.ball_radius), area_(G::emptyArea(config_)) {}

    GuidelineDrawing run() {
        const GuidelineContact contact = G::findFirstContact(match_, d_);
        if (!contact.ghost)
            return out_;
        p_ = match_->getCueBall()->getPos();
        g_ = *contact.ghost;
        const float width = aim_.type <= 0 ? 10.f : 4.f;
        // At two radii or less the cue ball and the ghost touch or overlap, so there is no gap to
        // draw a line in.
        if (cpvlength(cpvsub(p_, g_)) > 2 * r_) {
            const double pull = aim_.displayScale * r_;
            bar(&out_.cuePath, cpvadd(p_, cpvmult(d_, pull)), cpvsub(g_, cpvmult(d_, pull)), width);
        }
        out_.firstBall = contact.ball;
        if (!contact.ball) {
            if (aim_.type == 2)
                rebound();
            else
                ghost(&out_.ghost, &out_.dottedGhost, true, g_);
            return out_;
        }
        // A rebound guideline (2) that meets a ball falls back to the standard lengths but keeps
        // the thin width of 4; only type 0 runs its lines to the cushions.
        if (aim_.type == 1)
            twoBall(contact.ball);
        else
            oneBall(contact.ball, aim_.type == -100 || aim_.type == 2, aim_.type <= 0 ? 10.f : 4.f);
        return out_;
    }

  private:
    float displayLength(cpVect a, cpVect b) const {
        return static_cast<float>(cpvlength(cpvsub(a, b)) * aim_.displayScale);
    }

    void bar(GuidelineBar* b, cpVect from, cpVect to, float width) {
        b->shown = true;
        b->from = from;
        b->to = to;
        // The ends stay in table units and only the length is scaled: 50 units at a display scale
        // of 2 give 100.
        b->length = displayLength(from, to);
        b->width = width;
    }

    void ghost(GuidelineGhost* solid, GuidelineGhost* dotted, bool isSolid, cpVect pos) {
        // One of the pair is filled and the other keeps shown == false, so a contact never shows
        // both ghosts.
        GuidelineGhost* g = isSolid ? solid : dotted;
        g->shown = true;
        g->solid = isSolid;
        g->pos = pos;
    }

    double spread(double cut) const {
        return aim_.spread ? aim_.spread(static_cast<float>(cut)) : 0.0;
    }

    // Ball x hit at ghost h runs to e; drawn only when e lies more than a radius beyond it.
    void path(Ball* x, cpVect h, cpVect e, float width, double cut) {
        const cpVect xp = x->getPos();
        // Written as a negated comparison so that a distance that is not a number also draws
        // nothing; "<= r_" would let it through.
        if (!(cpvlength(cpvsub(e, xp)) > r_))
            return;
        GuidelineFan& f = out_.objectPath;
        const cpVect w = G::normalised(cpvsub(xp, h));
        f.start = cpvadd(xp, cpvmult(w, r_));
        f.end = e;
        f.width = width;
        f.slope = spread(cut);
        // A bar is measured from the ball's rim, a cone from its centre, so the same path gets a
        // length one radius longer as a cone.
        if (f.slope == 0) {
            f.length = displayLength(f.start, e);
            f.anchor = f.start;
        } else {
            f.length = displayLength(e, xp);
            f.anchor = xp;
        }
        const MatchState* state = match_->getState();
        f.wrongBall = state && !state->hasHitCorrectBall(match_, x->getBallNum());
        if (f.wrongBall) {
            // The cross goes to the first ghost even when the wrong ball is the second one of a
            // two-ball line.
            out_.cross = true;
            out_.crossPos = g_;
        }
        f.shown = true;
    }

    // The cue ball's way off the first ghost: `factor` times the guideline length, or to the
    // cushions when `toCushion`.
    void deflect(cpVect u, double factor, float width, bool toCushion = false) {
        const cpVect q = G::deflection(d_, u);
        const cpVect d0 = cpvadd(g_, cpvmult(q, r_));
        const auto d1 = toCushion ? G::findEdgeGhostPos(d0, q, area_)
                                  : std::optional<cpVect>(cpvadd(d0, cpvmult(q, factor * aim_.length)));
        // The line starts one radius from the ghost, so an end no farther out than that would
        // leave nothing to see.
        if (d1 && cpvlength(cpvsub(*d1, g_)) > r_)
            bar(&out_.deflection, d0, *d1, width);
    }

    void oneBall(Ball* b, bool standard, float width) {
        const cpVect bp = b->getPos();
        const cpVect u = G::normalised(cpvsub(bp, g_));
        const cpVect s = cpvadd(bp, cpvmult(u, r_));
        // The cosine of the cut shortens both lines: a full hit gives 1, a cut of 60 degrees 0.5,
        // so a guideline length of 200 draws 100 units of object path.
        const double cs = cpvdot(d_, u);
        const double cut = G::cutAngle(u, g_, p_);
        if (standard) {
            path(b, g_, cpvadd(s, cpvmult(u, cs * aim_.length)), width, cut);
        } else if (const auto e = G::findEdgeGhostPos(s, u, area_)) {
            path(b, g_, *e, width, cut);
        }
        ghost(&out_.ghost, &out_.dottedGhost, G::isSolidCut(cut), g_);
        deflect(u, cs, width, !standard);
    }

    void twoBall(Ball* b) {
        const cpVect bp = b->getPos();
        const cpVect u = G::normalised(cpvsub(bp, g_));
        const double cs1 = cpvdot(d_, u);
        const double cut1 = G::cutAngle(u, g_, p_);
        Ball* b2 = G::findClosestBall(match_, b, u);
        cpVect g2{0, 0};
        if (b2) {
            g2 = G::findBallGhostPos(bp, u, b2->getPos(), r_);
            // A second ghost on the edge cannot be reached by the first ball, so the aim is drawn
            // as if there were no second ball.
            if (Engine::getInstance().isOnEdge(g2))
                b2 = nullptr;
        }
        if (!b2) {
            path(b, g_, cpvadd(cpvadd(bp, cpvmult(u, r_)), cpvmult(u, cs1 * aim_.length)), 4, cut1);
            ghost(&out_.ghost, &out_.dottedGhost, G::isSolidCut(cut1), g_);
            deflect(u, cs1, 4);
            return;
        }
        out_.secondBall = b2;
        const double pull = aim_.displayScale * r_;
        bar(&out_.firstObjectPath, cpvadd(bp, cpvmult(u, pull)), cpvsub(g2, cpvmult(u, pull)), 4);
        // Overrides the flag bar() has just set: with the two centres closer than two radii there
        // is no room for the line.
        out_.firstObjectPath.shown = cpvlength(cpvsub(g2, bp)) >= 2 * r_;
        ghost(&out_.ghost, &out_.dottedGhost, G::isSolidCut(cut1), g_);
        const cpVect b2p = b2->getPos();
        const cpVect u2 = G::normalised(cpvsub(b2p, g2));
        const double cs2 = cpvdot(u, u2);
        const cpVect e2 = cpvadd(cpvadd(b2p, cpvmult(u2, r_)), cpvmult(u2, cs2 * aim_.length));
        const double cut2 = G::cutAngle(u2, g2, bp);
        // The spread is asked for the sum of both cuts, so it builds up over the two hits: cuts of
        // 0.3 and 0.4 open the cone for 0.7.
        path(b2, g2, e2, 4, cut1 + cut2);
        ghost(&out_.secondGhost, &out_.secondDottedGhost, G::isSolidCut(cut2), g2);
        deflect(u, cs2, 4);
    }

    // The cue ball's way back off the cushion it meets first.
    void rebound() {
        const TableEdge e = G::findClosestEdge(match_, match_->getCueBall(), d_);
        if (G::isZeroEdge(e)) {
            ghost(&out_.ghost, &out_.dottedGhost, false, g_);
            return;
        }
        ghost(&out_.ghost, &out_.dottedGhost, true, g_);
        const cpVect r = reflect(d_, e);
        const cpVect s = cpvadd(g_, cpvmult(r, aim_.displayScale * r_));
        const auto end = G::findEdgeGhostPos(s, r, area_);
        if (!end)
            return;
        const float len = static_cast<float>(aim_.length);
        if (aim_.force == GUIDELINE_FULL_FORCE) {
            bar(&out_.deflection, s, *end, 4);
            // Only the length is capped; the end stays on the cushion, since it also gives the bar
            // its direction.
            out_.deflection.length = std::min(len, displayLength(s, *end));
            return;
        }
        GuidelineFan& f = out_.rebound;
        // Falls in a straight line with the force: 1250 gives half of ball_friction, and a force
        // near 2500 almost none.
        f.slope = (GUIDELINE_FULL_FORCE - aim_.force) / GUIDELINE_FULL_FORCE * config_.ball_friction;
        f.start = s;
        f.end = *end;
        f.width = 4;
        if (f.slope == 0) {
            f.length = std::min(len, displayLength(s, *end));
            f.anchor = s;
        } else {
            f.length = std::min(len, displayLength(*end, g_));
            f.anchor = g_;
        }
        f.shown = true;
    }

  public:
    // n is nonzero in x for a horizontal edge and in y for a vertical one, which picks the
    // component to turn. For the edge (0,0)-(10,0) and d = (0.6, 0.8), k is -8 and n is (1, 0), so
    // only y flips and the result is (0.6, -0.8).
    static cpVect reflect(cpVect d, const TableEdge& e) {
        const double ex = e.x1 - e.x2, ey = e.y1 - e.y2;
        const double k = d.y * ex + d.x * ey;
        const cpVect n = G::normalised(cpv(2 * ex * k, 2 * ey * k));
        cpVect r = d;
        if (n.y != 0)
            r.x = -r.x;
        if (n.x != 0)
            r.y = -r.y;
        return G::normalised(r);
    }

  private:
    const Match* match_;
    // Must stay declared before r_ and area_, whose initialisers read it.
    const GameConfig& config_;
    cpVect d_;
    const GuidelineAim& aim_;
    double r_;
    cpBB area_;
    cpVect p_{0, 0}, g_{0, 0};
    GuidelineDrawing out_;
};

}  // namespace

GuidelineDrawing computeGuidelineDrawing(const Match* match, cpVect direction, const GuidelineAim& aim) {
    return Planner(match, direction, aim).run();
}

cpVect reflectGuideline(cpVect direction, const TableEdge& edge) {
    return Planner::reflect(direction, edge);
}

}  // namespace pool
