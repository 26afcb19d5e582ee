// The table view's ball in hand: the cue ball picked up and dragged where the engine accepts it,
// pulled back into the breaking area on the break and into the open table after a foul, with the
// pulsing move arrows, the cross for a place it may not stand, the breaking area's highlight, the
// large ball under the finger and the hand icon of a shown ball in hand.
#include "core/NotificationQueue.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Sprite3D.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "physics/GameConfig.h"
#include "model/MatchAction.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {
const char* const ARROW_INNER = "cmp_cueball_arrow_inner";
const char* const ARROW_OUTER = "cmp_cueball_arrow_outer";
const char* const CENTRE = "cmp_cueball_move_centre";
const char* const CROSS = "cmp_ball_move_void";
const char* const WHITE_AREA = "cmp_white_area";
const char* const LARGE_BALL = "cmp_cueball_large";
const char* const HAND = "cmp_hand_icon";
constexpr float LARGE_BALL_SCALE = 0.65f;
constexpr uint8_t LARGE_BALL_OPACITY = 153;
}  // namespace

void PoolLayer::setCueBallMoveVisible(bool visible) {
    for (const char* name : {ARROW_INNER, ARROW_OUTER, CENTRE})
        if (engine::Node* node = getObject(name))
            node->setVisible(visible);
}

void PoolLayer::setCueBallMovePos(const engine::Vec2& point) {
    for (const char* name : {ARROW_INNER, ARROW_OUTER, CENTRE})
        if (engine::Node* node = getObject(name))
            node->setPosition(point);
}

void PoolLayer::animatePlaceArrows() {
    // Every bound match starts them again: one pulse each, not one more per turn.
    pulseInOppositePhase(getObject(ARROW_INNER), getObject(ARROW_OUTER), 204, 77);
}

void PoolLayer::showBallMoveCross() {
    engine::Node* cross = getObject(CROSS);
    if (!cross)
        return;
    // The cross marks the cue ball where it stands now, wherever it was dragged.
    if (BallSprite* cueBall = getBallSprite(0); cueBall && cueBall->ball)
        cross->setPosition(cueBall->ball->getPosition());
    cross->setVisible(true);
}

void PoolLayer::animateBallMoveCross() {
    showBallMoveCross();
    if (engine::Node* cross = getObject(CROSS))
        cross->runAction(engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.5f), engine::ScaleTo::create(0.25f, 1.0f)));
}

void PoolLayer::animateBreakingArea() {
    isBreakingAreaShown = true;
    engine::Node* area = getObject(WHITE_AREA);
    if (!area)
        return;
    area->setVisible(true);
    area->stopAllActions();
    area->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(1.0f, 255), engine::FadeTo::create(0.7f, 77))));
}

void PoolLayer::hideBreakingArea() {
    if (engine::Node* area = getObject(WHITE_AREA)) {
        area->setVisible(false);
        area->stopAllActions();
    }
    isBreakingAreaShown = false;
}

engine::Rect PoolLayer::getCueBallPickUpRect() const {
    const auto found = ballSprites.find(0);
    if (found == ballSprites.end() || !found->second->gloss)
        return engine::Rect();
    // The gloss's box doubled, its origin moved left and down by the new half size.
    const engine::Rect box = found->second->gloss->getBoundingBox();
    const float w = box.size.width * 2, h = box.size.height * 2;
    return engine::Rect(box.origin.x - w / 2, box.origin.y - h / 2, w, h);
}

void PoolLayer::moveCueBallByDrag(const engine::Vec2& origin, const engine::Vec2& start, const engine::Vec2& current) {
    Ball* cueBall = match ? match->getCueBall() : nullptr;
    BallSprite* sprite = getBallSprite(0);
    if (!cueBall || !sprite || !sprite->ball)
        return;
    hideNode(STICK);
    setCueBallMoveVisible(true);
    const cpVect a = toPhysicalPos(origin), b = toPhysicalPos(current), c = toPhysicalPos(start);
    cpVect pos = cpv(a.x + b.x - c.x, a.y + b.y - c.y);
    const bool forBreak = match->isValidAction(MatchAction::PLACE_CUE_BALL_FOR_BREAK);
    Engine& engine = Engine::getInstance();
    const GameConfig& config = match->getMatchType();
    if (engine.isValidCueBallPosition(pos, forBreak)) {
        hideBreakingArea();
    } else if (forBreak) {
        // Inside the breaking area the place is taken even where the full test fails.
        if (!engine.isInBreakingArea(pos)) {
            pos = engine.findNearestValidPosInBreakingArea(
                pos, cpBBNew(config.breaking_area_0, config.breaking_area_1, config.breaking_area_2,
                             config.breaking_area_3));
            if (!isBreakingAreaShown)
                animateBreakingArea();
            if (!engine.isValidCueBallPosition(pos, false))
                return;
        }
    } else {
        // Inside the open table but taken (by another ball): the ball stays where it was.
        if (engine.isInEmptyArea(pos))
            return;
        pos = engine.findNearestValidPosInEmptyArea(
            pos, cpBBNew(config.empty_area_0, config.empty_area_1, config.empty_area_2, config.empty_area_3));
        if (!engine.isValidCueBallPosition(pos, false))
            return;
    }
    const engine::Vec2 d = toDisplayPos(pos);
    setCueBallMovePos(d);
    setBallSpritePosition(sprite, d);
    cueBall->setPos(pos);
    engine::Node* large = getObject(LARGE_BALL);
    if (!large) {
        large = createLayoutObject(LARGE_BALL, d, sprite->ball->getLocalZOrder() + 1);
        if (large) {
            large->setScale(LARGE_BALL_SCALE);
            large->setOpacity(LARGE_BALL_OPACITY);
        }
    }
    if (large) {
        large->setPosition(d);
        large->setVisible(true);
    }
    engine.setCueBallPos(pos);
    NotificationQueue::pushNotification(CUE_BALL_MOVING, sprite->ball, false);
}

void PoolLayer::setHandIconVisible(bool visible) {
    BallSprite* sprite = getBallSprite(0);
    if (!match || !match->getCueBall() || !sprite || !sprite->ball)
        return;
    const engine::Vec2 at = sprite->ball->getPosition();
    engine::Node* hand = getObject(HAND);
    if (!hand) {
        if (!visible)
            return;
        hand = createLayoutObject(HAND, at, tableZ() + 2);
        if (!hand)
            return;
        hand->setAnchorPoint(layoutPoint("pos_hand_icon_anchor_point"));
    }
    hand->setPosition(at);
    hand->setVisible(visible);
}

}  // namespace pool
