#include "table/Guideline.h"

#include <cmath>

#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "model/Cue.h"
#include "table/GuidelineDrawing.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

constexpr engine::Color4B LINE_COLOUR(255, 255, 255, 200);
constexpr engine::Color4B WRONG_COLOUR(255, 0, 0, 200);

engine::Sprite* addSprite(engine::Node* parent, const char* frame, int z) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite)
        sprite = engine::Sprite::create();  // a missing frame leaves an empty sprite, not a crash
    sprite->setVisible(false);
    parent->addChild(sprite, z);
    return sprite;
}

// A solid bar `length` long and `width` wide from `a` in the unit direction (ux, uy).
void addBar(engine::DrawNode* lines, engine::Vec2 a, float ux, float uy, float length, float width,
            const engine::Color4B& colour) {
    const float hw = width / 2;
    const engine::Vec2 e(a.x + ux * length, a.y + uy * length);
    const std::vector<engine::Vec2> quad{{a.x - uy * hw, a.y + ux * hw},
                                         {e.x - uy * hw, e.y + ux * hw},
                                         {e.x + uy * hw, e.y - ux * hw},
                                         {a.x + uy * hw, a.y - ux * hw}};
    lines->drawSolidPoly(quad, colour);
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

Guideline::Guideline(int type) : type_(type) {
    lines_ = engine::DrawNode::create();
    addChild(lines_, 0);
    ghost_ = addSprite(this, "cmp_ghost.png", 1);
    dottedGhost_ = addSprite(this, "cmp_ghost_ball_dotted.png", 1);
    secondGhost_ = addSprite(this, "cmp_ghost.png", 1);
    secondDottedGhost_ = addSprite(this, "cmp_ghost_ball_dotted.png", 1);
    cross_ = addSprite(this, "cmp_ball_cross.png", 2);
}

void Guideline::draw(const Match* match, cpVect direction, const Cue* cue, float displayScale) {
    clearGuideline();
    const auto* view = dynamic_cast<const PoolLayer*>(getParent());
    if (!match || !view)
        return;
    GuidelineAim aim;
    aim.type = type_;
    aim.displayScale = displayScale;
    // The chosen force is not known while aiming; the rebound is shown as at full power.
    aim.force = GUIDELINE_FULL_FORCE;
    if (cue) {
        aim.length = cue->getGuidelineLength(match);
        aim.spread = [cue](double cut) { return cue->getGuidelineSpreadAngle(cut); };
    }
    const GuidelineDrawing d = computeGuidelineDrawing(match, direction, aim);
    drawBar(d.cuePath, displayScale);
    drawBar(d.firstObjectPath, displayScale);
    drawBar(d.deflection, displayScale);
    drawFan(d.objectPath, displayScale);
    drawFan(d.rebound, displayScale);
    const auto place = [&](engine::Sprite* sprite, const GuidelineGhost& ghost) {
        if (!ghost.shown)
            return;
        sprite->setPosition(view->toDisplayPos(ghost.pos));
        sprite->setVisible(true);
    };
    place(ghost_, d.ghost);
    place(dottedGhost_, d.dottedGhost);
    place(secondGhost_, d.secondGhost);
    place(secondDottedGhost_, d.secondDottedGhost);
    if (d.cross) {
        cross_->setPosition(view->toDisplayPos(d.crossPos));
        cross_->setVisible(true);
    }
}

void Guideline::drawBar(const GuidelineBar& bar, float) {
    if (!bar.shown || bar.length <= 0)
        return;
    const auto* view = static_cast<const PoolLayer*>(getParent());
    const engine::Vec2 a = view->toDisplayPos(bar.from);
    const engine::Vec2 b = view->toDisplayPos(bar.to);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float n = std::sqrt(dx * dx + dy * dy);
    if (!(n > 0))
        return;
    addBar(lines_, a, dx / n, dy / n, bar.length, bar.width, LINE_COLOUR);
}

void Guideline::drawFan(const GuidelineFan& fan, float) {
    if (!fan.shown || fan.length <= 0)
        return;
    const engine::Color4B colour = fan.wrongBall ? WRONG_COLOUR : LINE_COLOUR;
    const auto* view = static_cast<const PoolLayer*>(getParent());
    const engine::Vec2 s = view->toDisplayPos(fan.start);
    const engine::Vec2 t = view->toDisplayPos(fan.end);
    const float dx = t.x - s.x, dy = t.y - s.y;
    const float n = std::sqrt(dx * dx + dy * dy);
    if (!(n > 0))
        return;
    const float ux = dx / n, uy = dy / n;
    if (fan.slope == 0) {
        addBar(lines_, s, ux, uy, fan.length, fan.width, colour);
        return;
    }
    // A cone from the ball, opened by the slope on each side of the path.
    const engine::Vec2 o = view->toDisplayPos(fan.anchor);
    const float angle = static_cast<float>(std::atan(fan.slope));
    const float base = std::atan2(uy, ux);
    const std::vector<engine::Vec2> cone{
        o,
        {o.x + fan.length * std::cos(base + angle), o.y + fan.length * std::sin(base + angle)},
        {o.x + fan.length * std::cos(base), o.y + fan.length * std::sin(base)},
        {o.x + fan.length * std::cos(base - angle), o.y + fan.length * std::sin(base - angle)}};
    lines_->drawSolidPoly(cone, colour);
}

void Guideline::clearGuideline() {
    lines_->clear();
    for (engine::Sprite* sprite : {ghost_, dottedGhost_, secondGhost_, secondDottedGhost_, cross_})
        sprite->setVisible(false);
}

}  // namespace pool
