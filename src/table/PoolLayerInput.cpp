// The table view's touches: aiming by drag and tap, the power pull and the strike; the touches
// lead into the spin selector and ball in hand.
#include <algorithm>
#include <cmath>

#include "core/NodeHelper.h"
#include "core/NotificationQueue.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/WallClock.h"
#include "core/DisplayHelper.h"
#include "table/Guideline.h"
#include "model/MatchAction.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {
const char* const CROSS = "cmp_ball_move_void";
// The tap test in onTouchMoved takes both limits inclusively: a fifth of a second and, since the
// distance is squared, 10 units.
constexpr long long TAP_MICROSECONDS = 200000;
constexpr float TAP_DISTANCE_SQUARED = 100;
constexpr float STRIKE_PULL = 30;

float squared(const engine::Vec2& v) {
    return v.x * v.x + v.y * v.y;
}

// The microsecond parts may differ by a negative amount, which the seconds make good: from 5 s
// 900000 to 6 s 100000 gives 1000000 - 800000 = 200000.
long long microsecondsBetween(const timeval& from, const timeval& to) {
    return (static_cast<long long>(to.tv_sec) - from.tv_sec) * 1000000 + (to.tv_usec - from.tv_usec);
}
}  // namespace

// An exponential shifted to pass through 0 at fraction 0 and about 1 at fraction 1, so short pulls
// get finer control than long ones. With maxForce 1000, a fraction of 0.5 gives about 2.333 *
// 0.225 - 0.225 = 0.3, so 300 and not 500.
double PoolLayer::powerCurve(double fraction, int maxForce) {
    const double curve = std::pow(5.444399833679199, fraction) * 0.225002259016037 - 0.225002259016037;
    return static_cast<double>(static_cast<float>(curve) * static_cast<float>(maxForce));
}

double PoolLayer::getForceMagnitude(float fraction) const {
    return powerCurve(fraction, getShotCue(getCurrentCueId()).maxForce);
}

// May be called again, as the old listener is removed first. The reference retained here is given
// back on the next call or in stopPlay. The callbacks capture this, so the listener must be gone
// before the layer is.
void PoolLayer::addPoolListener() {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (touchListener) {
        dispatcher->removeEventListener(touchListener);
        touchListener->release();
    }
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->retain();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return onTouchBegan(touch); };
    touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { onTouchMoved(touch); };
    touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchEnded(touch); };
    touchListener->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) { onTouchCancelled(touch); };
    dispatcher->addEventListenerWithFixedPriority(touchListener, 1);
}

engine::Vec2 PoolLayer::touchPosition(const engine::Vec2& location) const {
    BasicScreen* screen = getCurrentScreen();
    return screen ? location - screen->getPosition() : location;
}

// Chooses touchMode, which decides what the later moves and the release do. The tests run in order
// of priority: power bar, spin selector, cue ball, then aiming from anywhere else. A touch
// answered with false gets no move or end call, so a mode may be set only on paths that return
// true; otherwise nothing would clear it and later touches would be refused.
bool PoolLayer::onTouchBegan(engine::Touch* touch) {
    // Sent ahead of the guards, so touches that are refused below are announced too.
    NotificationQueue::pushEvent(TOUCHED, touch, true);
    if (touchMode != TouchMode::NONE || isRightSidePanelMoving)
        return false;
    const engine::Vec2 p = touchPosition(touch->getLocation());
    if (!isShotReady)
        return false;
    engine::Node* tab = getObject(powerBarTabName);
    if (tab && tab->getBoundingBox().containsPoint(engine::Vec2(p.x - DisplayHelper::getHorizontalAlignOffset(), p.y))) {
        if (isSpinSelectorShown() && isPowerBarEnabled)
            hideSpinSelector();
        // No power can be drawn while the cue ball lies at an invalid spot; the cross is animated
        // instead.
        if (!isCueBallValid()) {
            animateBallMoveCross();
            return false;
        }
        if (!isPowerBarEnabled)
            return false;
        touchMode = TouchMode::POWER;
        // Stays 0 until pullPower runs. A press without a move shows no pull at release, so it
        // does not strike.
        forceMagnitude = 0;
        return true;
    }
    const bool open = isSpinSelectorShown();
    // The touch that closes the selector is used up by that and does not also aim the cue.
    if (isSpinSelectorEnabled && open && !isClickingOnSpinSelector(p)) {
        hideSpinSelector();
        return false;
    }
    if (isClickingOnSpinSelector(p)) {
        if (open) {
            // With the spot disabled the touch is still claimed, but the mode stays NONE and its
            // moves do nothing.
            if (isSpinSpotEnabled)
                touchMode = TouchMode::SPIN_SPOT;
            return true;
        }
        if (isSpinSelectorEnabled) {
            resetSpinSelectorSpot();
            showSpinSelector();
        }
        return false;
    }
    BallSprite* cueBall = getBallSprite(0);
    if (match && match->isValidAction(MatchAction::MOVE_CUE_BALL) && isMovingBallEnabled && cueBall &&
        cueBall->gloss && getCueBallPickUpRect().containsPoint(p)) {
        touchMode = TouchMode::CUE_BALL;
        // Kept for the whole drag, so that each move is worked out from where the ball was picked
        // up and not from its last place.
        cueBallDragOrigin = cueBall->gloss->getPosition();
        if (guideline)
            guideline->clearGuideline();
        return true;
    }
    if (isMovingCueEnabled) {
        // Counts as a tap until onTouchMoved turns it into AIM. If that never happens,
        // onTouchEnded points the cue at the touched place.
        touchMode = TouchMode::TAP;
        touchStartTime = getWallClock();
        return true;
    }
    return false;
}

void PoolLayer::onTouchMoved(engine::Touch* touch) {
    const engine::Vec2 p = touchPosition(touch->getLocation());
    const engine::Vec2 s = touchPosition(touch->getStartLocation());
    const engine::Vec2 q = touchPosition(touch->getPreviousLocation());
    switch (touchMode) {
        case TouchMode::CUE_BALL:
            if (isMovingBallEnabled)
                moveCueBallByDrag(cueBallDragOrigin, s, p);
            break;
        case TouchMode::TAP:
        case TouchMode::AIM: {
            if (!isMovingCueEnabled)
                break;
            const timeval t = getWallClock();
            // Jitter within both limits is ignored. Passing either one makes the touch a drag for
            // good: a move of 11 units (121 > 100) does so at once, and so does a tiny move after
            // 0.2 s.
            if (touchMode == TouchMode::TAP && microsecondsBetween(touchStartTime, t) <= TAP_MICROSECONDS &&
                squared(p - s) <= TAP_DISTANCE_SQUARED)
                break;
            touchMode = TouchMode::AIM;
            setCueBallMoveVisible(false);
            hideNode(CROSS);
            const float dt = static_cast<float>((lastDragTime.tv_sec - touchStartTime.tv_sec) +
                                                (lastDragTime.tv_usec - touchStartTime.tv_usec) * 0.000001);
            moveCueByDrag(p, q, dt);
            displayGuideline();
            lastDragTime = t;
            break;
        }
        case TouchMode::POWER: pullPower(s, p); break;
        case TouchMode::SPIN_SPOT:
            if (isSpinSpotEnabled)
                moveSpinSelectorSpot(p);
            break;
        default: break;
    }
}

// The signed angle at the cue ball from the current to the previous point, in degrees, clockwise
// positive like the cue's rotation. From (100, 0) to (100, 10) around a ball at the origin it is
// atan2(-1000, 10000), about -5.7, a counterclockwise turn. Using atan2 of cross and dot products
// avoids a jump where the angle wraps.
float PoolLayer::getCueAngleByDrag(const engine::Vec2& current, const engine::Vec2& previous, float dt) const {
    BallSprite* cueBall = const_cast<PoolLayer*>(this)->getBallSprite(0);
    const engine::Vec2 b = cueBall && cueBall->ball ? cueBall->ball->getPosition() : engine::Vec2::ZERO;
    const engine::Vec2 u = current - b, w = previous - b;
    float a = std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y) * 57.29578f;
    float v2 = squared(current - previous) / dt / dt;
    // Slower drags are damped for fine aiming. The limits are squares, so the steps lie at 2, 10
    // and 30 units per unit of dt; above the last the cue turns by the full angle.
    if (v2 < 4)
        a *= 0.1f;
    else if (v2 < 100)
        a *= 0.5f;
    else if (v2 < 900)
        a *= 0.7f;
    return a;
}

void PoolLayer::moveCueByDrag(const engine::Vec2& current, const engine::Vec2& previous, float dt) {
    engine::Sprite* stick = getCue();
    if (!stick)
        return;
    stick->setRotation(stick->getRotation() + getCueAngleByDrag(current, previous, dt));
    // The cue must be placed again after turning, since the crossing test below reads its
    // position.
    positionCue(0);
    const float r = stick->getRotation() * 0.017453292f;
    const engine::Vec2 a = stick->getPosition();
    // The far end of the cue, its length away. Sine is negated because rotation runs clockwise
    // while y points up: at 90 degrees the cue reaches straight down from its position.
    const engine::Vec2 b = a + engine::Vec2(std::cos(r), -std::sin(r)) * stick->getContentSize().width;
    engine::Node* tab = getObject(powerBarTabName);
    engine::Node* cueTab = getObject("cmp_cue_tab");
    // The panel's pieces sit in a layer that slides: test them where they are on screen.
    auto crosses = [&](engine::Node* node) {
        if (!node || !node->getParent())
            return false;
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 o = node->getParent()->convertToWorldSpace(box.origin) - convertToWorldSpace(engine::Vec2::ZERO);
        return isSegmentIntersectRectangle(engine::Rect(o.x, o.y, box.size.width, box.size.height), a, b);
    };
    if (crosses(tab) || crosses(cueTab)) {
        // The panel slides out while the cue lies across it and back once it is clear. A slide
        // under way is left to finish before another starts.
        if (!isRightSidePanelOut && !isRightSidePanelMoving)
            animateRightSidePanel(true);
    } else if (isRightSidePanelOut && !isRightSidePanelMoving) {
        animateRightSidePanel(false);
    }
    NotificationQueue::pushNotification(CUE_MOVING, stick, false);
}

void PoolLayer::moveCueByTouch(const engine::Vec2& point) {
    engine::Sprite* stick = getCue();
    BallSprite* cueBall = getBallSprite(0);
    if (!stick || !cueBall || !cueBall->ball)
        return;
    const engine::Vec2 b = cueBall->ball->getPosition();
    // The cue's body points away from the touched place, so the shot goes towards it: a touch to
    // the right of the ball gives 180, one straight above gives -90 + 180 = 90.
    stick->setRotation(std::atan2(point.y - b.y, point.x - b.x) * -57.29578f + 180);
    positionCue(0);
    displayGuideline();
    NotificationQueue::pushNotification(CUE_MOVING, stick, false);
}

// Turns a downward drag into force, bar offset and cue pull-back, all worked from the touch's
// start, so moving back up lowers the power again.
void PoolLayer::pullPower(const engine::Vec2& start, const engine::Vec2& current) {
    stopHighlightAnimation();
    setCueBallMoveVisible(false);
    hideNode(CROSS);
    engine::Node* bar = getObject(powerBarName);
    if (!bar)
        return;
    const engine::Rect box = bar->getBoundingBox();
    // The bar must be more than 10 units tall: std::clamp needs its upper bound not below the
    // lower one, and L is a divisor below.
    const float L = box.getMaxY() - box.getMinY() - 10;
    const float d = std::clamp(start.y - current.y, 0.0f, L);
    const int maxForce = getShotCue(getCurrentCueId()).maxForce;
    // The force never falls below that of a 30 unit pull. With L = 300, a drag of 150 gives about
    // 30% of maxForce, while a drag of 10 is raised to the value for 0.1, about 4%.
    forceMagnitude = std::max(powerCurve(d / L, maxForce), powerCurve(STRIKE_PULL / L, maxForce));
    bar->setPositionY(layoutPoint(powerBarName).y - d);
    positionCue(d * 0.5f);
    displayGuideline();
}

// Leaves forceMagnitude alone: onTouchEnded calls this straight after strike, and play reads the
// force only when the cue's stroke has finished.
void PoolLayer::resetPowerBar() {
    if (engine::Node* bar = getObject(powerBarName))
        bar->setPositionY(getAlignedPos(layoutPoint(powerBarName), static_cast<int>(Alignment::RIGHT)).y);
}

void PoolLayer::strike() {
    // Blocks new touches during the stroke; a fresh power touch would set forceMagnitude to 0
    // before play reads it.
    isShotReady = false;
    engine::Sprite* stick = getCue();
    BallSprite* cueBall = getBallSprite(0);
    if (!stick || !cueBall || !cueBall->ball)
        return;
    if (guideline)
        guideline->clearGuideline();
    stopHighlightAnimation();
    // Changes the clockwise cue rotation into the direction of the shot: 180 becomes 0, to the
    // right. The cue ends half a ball's width past the centre that way, and play runs on arrival.
    const float theta = (180 - stick->getRotation()) * 0.017453292f;
    const engine::Vec2 to = cueBall->ball->getPosition() +
                            engine::Vec2(std::cos(theta), std::sin(theta)) * (cueBall->ball->getContentSize().width * 0.5f);
    stick->runAction(engine::Sequence::create(engine::MoveTo::create(0.15f, to),
                                              engine::CallFunc::create([this] { play(nullptr); })));
}

void PoolLayer::onTouchEnded(engine::Touch* touch) {
    const engine::Vec2 p = touchPosition(touch->getLocation());
    const engine::Vec2 s = touchPosition(touch->getStartLocation());
    if (isCueBallValid()) {
        hideNode(CROSS);
        if (touchMode == TouchMode::AIM || touchMode == TouchMode::CUE_BALL) {
            hideBreakingArea();
            positionCue(0);
            displayGuideline();
            if (BallSprite* cueBall = getBallSprite(0))
                NotificationQueue::pushNotification(CUE_BALL_RELEASED, cueBall->ball, false);
            hideNode("cmp_cueball_large");
        }
        if (touchMode != TouchMode::CUE_BALL) {
            setCueBallMoveVisible(false);
            if (touchMode == TouchMode::AIM)
                NotificationQueue::pushEvent(CUE_RELEASED, getCue(), false);
            if (touchMode == TouchMode::POWER) {
                // A pull of exactly 30 units or less lets the player back out: the bar returns and
                // no shot is made.
                if (std::max(s.y - p.y, 0.0f) > STRIKE_PULL)
                    strike();
                resetPowerBar();
            }
        }
    } else {
        setCueBallMoveVisible(true);
        showBallMoveCross();
    }
    if (isRightSidePanelOut)
        animateRightSidePanel(false);
    // A tap turns the cue as a drag of one step: those that follow the cue hear it move, then let go.
    if (touchMode == TouchMode::TAP) {
        moveCueByTouch(p);
        NotificationQueue::pushEvent(CUE_RELEASED, getCue(), false);
    }
    // Until this is cleared, onTouchBegan refuses every new touch.
    touchMode = TouchMode::NONE;
}

// Drops the gesture without a strike, even when the power bar was pulled far enough, and puts cue,
// guideline and bar back to rest.
void PoolLayer::onTouchCancelled(engine::Touch*) {
    touchMode = TouchMode::NONE;
    isRightSidePanelMoving = false;
    setCueBallMoveVisible(false);
    hideNode(CROSS);
    positionCue(0);
    displayGuideline();
    resetPowerBar();
    hideNode("cmp_cueball_large");
}

void PoolLayer::setIsPowerBarEnabled(bool enabled) {
    // Must be set before the call below, because animatePowerArrow does nothing while the flag is
    // off.
    isPowerBarEnabled = enabled;
    if (enabled)
        animatePowerArrow();
    else
        stopAnimatePowerArrow();
}

void PoolLayer::setIsMovingBallEnabled(bool enabled) {
    isMovingBallEnabled = enabled;
    setCueBallMoveVisible(enabled && match && match->isValidAction(MatchAction::MOVE_CUE_BALL) && !isReplay);
}

void PoolLayer::animatePowerArrow() {
    engine::Node* arrows = getObject("cmp_power_arrows");
    if (!isPowerBarEnabled || !arrows)
        return;
    // Enabling the bar twice would otherwise stack two loops on the same node.
    arrows->stopAllActions();
    const engine::Vec2 start = layoutPoint(powerArrowsStartName), end = layoutPoint(powerArrowsEndName);
    // One round takes 2 seconds: 1.7 sliding, a jump back, 0.3 waiting. The start point is
    // captured by value, as the callback runs long after this method has returned.
    arrows->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveTo::create(1.7f, end), engine::CallFuncN::create([start](engine::Node* n) { n->setPosition(start); }),
        engine::DelayTime::create(0.3f))));
}

void PoolLayer::stopAnimatePowerArrow() {
    if (engine::Node* arrows = getObject("cmp_power_arrows")) {
        arrows->setPosition(layoutPoint(powerArrowsStartName));
        arrows->stopAllActions();
    }
}

}  // namespace pool
