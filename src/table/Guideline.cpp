/*
 * Turns a computed aim drawing into visible scene nodes. Each kind's constructor builds its hidden
 * bars, cones and ghost sprites once. A draw hides everything, gathers the cue's and the view's
 * inputs, lets computeGuidelineDrawing do the geometry, then places whichever parts are marked as
 * shown. Node pointers that a kind leaves null are skipped, so one draw routine serves all kinds.
 */
#include "table/Guideline.h"

#include <cmath>
#include <vector>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "physics/GameConfig.h"
#include "table/GuidelineDrawing.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

constexpr engine::Color3B LINE(230, 230, 230);
constexpr engine::Color3B WRONG(255, 0, 0);
// Gradients run along the x axis from this opacity at the near end to FAR_OPACITY at the far end.
constexpr uint8_t NEAR_OPACITY = 200;
constexpr uint8_t FAR_OPACITY = 50;
// Stencils only mask: their colour is never seen.
constexpr engine::Color4B STENCIL(255, 255, 255, 255);
constexpr unsigned int CIRCLE_SEGMENTS = 360;

engine::LayerGradient* makeGradient() {
    return engine::LayerGradient::create(engine::Color4B(LINE.r, LINE.g, LINE.b, NEAR_OPACITY),
                                         engine::Color4B(LINE.r, LINE.g, LINE.b, FAR_OPACITY), engine::Vec2(1, 0));
}

// Layers are placed by their near end's middle.
void anchorAtNearEnd(engine::Node* layer) {
    // The anchor has to count for positioning, because bars are placed at their starting point and
    // must swing around it when rotated.
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(engine::Vec2(0, 0.5f));
}

// The display rotation that turns a bar from `from` towards `to`.
float barRotation(cpVect from, cpVect to) {
    // The difference is taken as from minus to, so a bar from (0, 0) to (1, 0) hands over pi
    // rather than 0. Swapping the operands would shift the angle given to toDisplayAngle by half a
    // turn.
    return PoolLayer::toDisplayAngle(static_cast<float>(std::atan2(from.y - to.y, from.x - to.x)));
}

}  // namespace

Guideline* Guideline::createGuideline(int type) {
    switch (type) {
        case STANDARD: return new NormalGuideline(true);
        case EXTENDED: return new NormalGuideline(false);
        case TWO_BALL: return new TwoBallGuideline();
        case REBOUND: return new ReboundGuideline();
        default: return nullptr;
    }
}

Guideline::Guideline(int type) : type_(type) {}

// Standard and extended own identical nodes; only the type passed to the geometry tells them
// apart.
NormalGuideline::NormalGuideline(bool standard) : Guideline(standard ? STANDARD : EXTENDED) {
    cuePath_ = addBar(true);
    addFan(&objectPath_);
    deflection_ = addBar(true);
    ghost_ = addGhost("cmp_ghost.png");
    dottedGhost_ = addGhost("cmp_ghost_ball_dotted.png");
    cross_ = addGhost("cmp_ball_cross.png");
}

// The order of creation is the drawing order: the rebound cone lies over the object path, and the
// ghosts and the cross lie over both.
ReboundGuideline::ReboundGuideline() : Guideline(REBOUND) {
    cuePath_ = addBar(false);
    deflection_ = addBar(true);
    addFan(&objectPath_);
    addFan(&rebound_);
    ghost_ = addGhost("cmp_ghost.png");
    dottedGhost_ = addGhost("cmp_ghost_ball_dotted.png");
    cross_ = addGhost("cmp_ball_cross.png");
}

TwoBallGuideline::TwoBallGuideline() : Guideline(TWO_BALL) {
    cuePath_ = addBar(false);
    firstObjectPath_ = addBar(false);
    addFan(&objectPath_);
    deflection_ = addBar(false);
    ghost_ = addGhost("cmp_ghost.png");
    dottedGhost_ = addGhost("cmp_ghost_ball_dotted.png");
    secondGhost_ = addGhost("cmp_ghost.png");
    secondDottedGhost_ = addGhost("cmp_ghost_ball_dotted.png");
    cross_ = addGhost("cmp_ball_cross.png");
}

engine::LayerColor* Guideline::addBar(bool gradient) {
    // Starts with zero size; placeBar gives it its length and width on each draw.
    engine::LayerColor* bar = gradient ? makeGradient() : engine::LayerColor::create(engine::Color4B(LINE.r, LINE.g, LINE.b, 255), 0, 0);
    anchorAtNearEnd(bar);
    bar->setVisible(false);
    addChild(bar, 0);
    return bar;
}

// Nests the clips as outer, ball, fan, gradient, so a pixel must pass all three masks. Only the
// outer node is attached to the guideline: moving, rotating or hiding it carries the whole cone
// along.
void Guideline::addFan(GuidelineFanNodes* fan) {
    fan->outerStencil = engine::DrawNode::create();
    fan->ballStencil = engine::DrawNode::create();
    fan->fanStencil = engine::DrawNode::create();
    fan->outer = engine::ClippingNode::create(fan->outerStencil);
    fan->ball = engine::ClippingNode::create(fan->ballStencil);
    fan->ball->setInverted(true);  // the ball itself is cut out of the cone
    fan->fan = engine::ClippingNode::create(fan->fanStencil);
    fan->gradient = makeGradient();
    anchorAtNearEnd(fan->gradient);
    fan->gradient->setPosition(engine::Vec2::ZERO);
    fan->fan->addChild(fan->gradient);
    fan->ball->addChild(fan->fan);
    fan->outer->addChild(fan->ball);
    fan->outer->setVisible(false);
    addChild(fan->outer, 0);
}

engine::Sprite* Guideline::addGhost(const char* frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite)
        sprite = engine::Sprite::create();  // a missing frame leaves an empty sprite, not a crash
    sprite->setVisible(false);
    addChild(sprite, 0);
    return sprite;
}

void Guideline::draw(const Match* match, cpVect direction, const Cue* cue, float displayScale) {
    // Clearing comes before the checks, so a draw without a match or outside a table view leaves
    // nothing stale on screen.
    clearGuideline();
    const auto* view = dynamic_cast<const PoolLayer*>(getParent());
    if (!match || !view)
        return;
    GuidelineAim aim;
    aim.type = type_;
    aim.displayScale = displayScale;
    aim.force = view->getForceMagnitude();
    // Without a cue, the length and spread keep the defaults of GuidelineAim.
    if (cue) {
        aim.length = cue->getGuidelineLength(match);
        aim.spread = [cue](double cut) { return cue->getGuidelineSpreadAngle(cut); };
    }
    const GuidelineDrawing d = computeGuidelineDrawing(match, direction, aim);
    const double r = match->getMatchType().ball_radius;
    placeBar(cuePath_, d.cuePath, *view);
    placeBar(firstObjectPath_, d.firstObjectPath, *view);
    placeBar(deflection_, d.deflection, *view);
    // Only the object path may turn red for a wrong ball; the rebound passes false and keeps the
    // line colour.
    placeFan(objectPath_, d.objectPath, *view, r, true);
    placeFan(rebound_, d.rebound, *view, r, false);
    const auto place = [&](engine::Sprite* sprite, const GuidelineGhost& ghost) {
        if (!sprite || !ghost.shown)
            return;
        sprite->setPosition(view->toDisplayPos(ghost.pos));
        sprite->setVisible(true);
    };
    place(ghost_, d.ghost);
    place(dottedGhost_, d.dottedGhost);
    place(secondGhost_, d.secondGhost);
    place(secondDottedGhost_, d.secondDottedGhost);
    if (d.cross && cross_) {
        cross_->setPosition(view->toDisplayPos(d.crossPos));
        cross_->setVisible(true);
    }
}

void Guideline::placeBar(engine::LayerColor* layer, const GuidelineBar& bar, const PoolLayer& view) {
    if (!layer || !bar.shown)
        return;
    // The length and width are used as they come, in display units, while the starting point is in
    // table coordinates and has to be converted.
    layer->setContentSize(engine::Size(bar.length, bar.width));
    layer->setPosition(view.toDisplayPos(bar.from));
    layer->setRotation(barRotation(bar.from, bar.to));
    layer->setVisible(true);
}

void Guideline::placeFan(GuidelineFanNodes& nodes, const GuidelineFan& fan, const PoolLayer& view, double ballRadius,
                         bool objectPath) {
    if (!nodes.outer || !fan.shown)
        return;
    // Draw nodes accumulate shapes, so the previous masks must go first. The straight case below
    // also relies on the stencils being empty.
    nodes.outerStencil->clear();
    nodes.ballStencil->clear();
    nodes.fanStencil->clear();
    const float W = fan.width;
    if (fan.slope == 0) {
        // An inverted clip with an empty stencil cuts nothing away. The ball clip is already
        // inverted from addFan, so with these two the gradient shows as a plain bar.
        nodes.fan->setInverted(true);
        nodes.outer->setInverted(true);
        nodes.gradient->setContentSize(engine::Size(fan.length, W));
        // A straight bar begins at the start of the path, whereas the cone below is placed at its
        // anchor, the origin of its masks.
        nodes.outer->setPosition(view.toDisplayPos(fan.start));
    } else {
        // Masks in the cone's own space, the ball's centre at the origin.
        const double L = fan.length, s = fan.slope, half = W / 2.0;
        // Tall enough to fill the cone for slopes up to 1. With L = 100, W = 10 and s = 0.5, the
        // far edge spans -55 to 55, so 110 of the 210 units are used.
        nodes.gradient->setContentSize(engine::Size(fan.length, static_cast<float>(2 * L + W)));
        // The corners go around the outline: the near edge of width W at x = 0, then the far edge
        // at x = L, widened by s * L on each side.
        const std::vector<engine::Vec2> quad{{0, static_cast<float>(-half)},
                                             {0, static_cast<float>(half)},
                                             {static_cast<float>(L), static_cast<float>(s * L + half)},
                                             {static_cast<float>(L), static_cast<float>(-half - s * L)}};
        nodes.fanStencil->drawSolidPoly(quad, STENCIL);
        nodes.fan->setInverted(false);
        // The table's ball radius serves as the cut-out's radius in display points.
        nodes.ballStencil->drawSolidCircle(engine::Vec2::ZERO, static_cast<float>(ballRadius), 0, CIRCLE_SEGMENTS,
                                           STENCIL);
        // Trims the flat far edge of the quadrilateral to an arc, so every ray of the cone ends at
        // the same distance from the ball.
        nodes.outerStencil->drawSolidCircle(engine::Vec2::ZERO, fan.length, 0, CIRCLE_SEGMENTS, STENCIL);
        nodes.outer->setInverted(false);
        nodes.outer->setPosition(view.toDisplayPos(fan.anchor));
    }
    // Rotating the outer node turns the masks and the gradient together, which is why the masks
    // can be drawn along the x axis.
    nodes.outer->setRotation(barRotation(fan.start, fan.end));
    if (objectPath && fan.wrongBall) {
        nodes.gradient->setStartColor(WRONG);
        nodes.gradient->setEndColor(WRONG);
        // The red cone fades out completely at its far end.
        nodes.gradient->setEndOpacity(0);
    } else {
        // A right ball after a wrong one keeps the faded end: only the colours come back.
        nodes.gradient->setStartColor(LINE);
        nodes.gradient->setEndColor(LINE);
    }
    nodes.outer->setVisible(true);
}

void Guideline::clearGuideline() {
    // Hides direct children only; that is enough for the cones, whose inner nodes vanish with
    // their outer clip.
    for (engine::Node* child : getChildren()) child->setVisible(false);
}

}  // namespace pool
