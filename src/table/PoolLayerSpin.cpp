// The table view's spin selector: the disc opened from the cue tab, its spot dragged by the
// finger or set by the live aim stream, the marker on the cue tab's ball that mirrors it, and the
// spin shown before a replayed stroke.
#include <cmath>

#include "core/NotificationQueue.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Layer.h"
#include "model/Match.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {
const char* const DISC = "cmp_cueball_target";
const char* const SPOT = "cmp_cueball_target_spot";
const char* const INNER = "cmp_cueball_target_inner";
const char* const OUTER = "cmp_cueball_target_outer";
const char* const TAB_BALL = "cmp_cue_tab_ball";
const char* const MARKER = "cmp_cue_spin_target";
constexpr uint8_t INNER_OPACITY = 153;
constexpr uint8_t OUTER_OPACITY = 77;
constexpr double TINY = 2.2250738585072014e-308;

// The bounding box is used so that a scaled node gives its scaled radius. A missing node counts as
// radius 0, which leaves the marker at its centre.
float halfWidth(const engine::Node* node) {
    return node ? node->getBoundingBox().size.width * 0.5f : 0.0f;
}
}  // namespace

void PoolLayer::showSpinSelector() {
    if (!spinSelectorLayer)
        return;
    spinSelectorLayer->setVisible(true);
    animateSpinSelectorArrow();
    NotificationQueue::pushEvent(SPIN_SELECTOR_SHOWN, nullptr, true);
}

void PoolLayer::hideSpinSelector() {
    if (spinSelectorLayer)
        spinSelectorLayer->setVisible(false);
    stopAnimateSpinSelectorArrow();
}

bool PoolLayer::isSpinSelectorShown() const {
    return spinSelectorLayer && spinSelectorLayer->isVisible();
}

void PoolLayer::resetSpinSelector() {
    if (spinSelectorLayer) {
        // Drops a step that animateSpinSelectorForReplay has queued on the layer but that has not
        // run yet; it could otherwise open the selector again after this reset.
        spinSelectorLayer->stopAllActions();
        spinSelectorLayer->setVisible(false);
    }
    stopAnimateSpinSelectorArrow();
    resetSpinSelectorSpot();
}

// Moves nodes only: spinAngle and spinRadius keep their values, so a replay can still send the
// spot from its layout place to the stored spin. The rings are shown again here because
// setSpinSelectorSpot hides them.
void PoolLayer::resetSpinSelectorSpot() {
    for (const char* name : {SPOT, INNER, OUTER})
        if (engine::Node* node = getObject(name))
            node->setPosition(layoutPoint(name));
    for (const char* name : {INNER, OUTER})
        if (engine::Node* ring = getObject(name))
            ring->setVisible(true);
    if (engine::Node* marker = getObject(MARKER))
        marker->setPosition(layoutPoint(MARKER));
}

void PoolLayer::setSpinSelectorSpot(double radius, double angle) {
    spinAngle = angle;
    spinRadius = radius;
    hideSpinSelectorArrow();
    // The tiny term keeps the divisor above zero and is far too small to change a length of about
    // 1. With radius 0.5, angle 0 and a disc 120 wide, n is (1, 0) and the spot lands 30 to the
    // right of its layout point.
    const double c = std::cos(angle), s = std::sin(angle), length = std::sqrt(c * c + s * s) + TINY;
    const engine::Vec2 n(static_cast<float>(c / length), static_cast<float>(s / length));
    const float R = halfWidth(getObject(DISC)), r = halfWidth(getObject(TAB_BALL));
    const float k = static_cast<float>(radius);
    if (engine::Node* spot = getObject(SPOT))
        spot->setPosition(layoutPoint(SPOT) + n * (R * k));
    if (engine::Node* marker = getObject(MARKER))
        marker->setPosition(layoutPoint(MARKER) + n * (r * k));
}

void PoolLayer::hideSpinSelectorArrow() {
    for (const char* name : {INNER, OUTER})
        if (engine::Node* ring = getObject(name))
            ring->setVisible(false);
}

void PoolLayer::animateSpinSelectorArrow() {
    pulseInOppositePhase(getObject(INNER), getObject(OUTER), INNER_OPACITY, 0);
}

void PoolLayer::stopAnimateSpinSelectorArrow() {
    if (engine::Node* inner = getObject(INNER)) {
        inner->stopAllActions();
        inner->setOpacity(INNER_OPACITY);
    }
    if (engine::Node* outer = getObject(OUTER)) {
        outer->stopAllActions();
        outer->setOpacity(OUTER_OPACITY);
    }
}

// Stopping the spot also discards the call at the end of its sequence, so a replay halted here
// does not go on to hide the selector and animate the cue by itself.
void PoolLayer::stopAnimateSpinSelectorSpot() {
    if (engine::Node* spot = getObject(SPOT))
        spot->stopAllActions();
}

// While the selector is open the disc is the target; otherwise it is the cue tab, and then only if
// isRightSidePanelOut is false. The boxes are relative to their layers, so the layers' x is added:
// a box starting at 100 in a layer at 40 is tested from 140.
bool PoolLayer::isClickingOnSpinSelector(const engine::Vec2& p) const {
    if (isSpinSelectorShown()) {
        engine::Node* disc = getObject(DISC);
        if (!disc)
            return false;
        engine::Rect box = disc->getBoundingBox();
        box.origin.x += spinSelectorLayer->getPositionX();
        return box.containsPoint(p);
    }
    engine::Node* tab = getObject("cmp_cue_tab");
    if (isRightSidePanelOut || !tab || !cueTabLayer || !rightSidePanelLayer)
        return false;
    engine::Rect box = tab->getBoundingBox();
    box.origin.x += cueTabLayer->getPositionX() + rightSidePanelLayer->getPositionX();
    return box.containsPoint(p);
}

void PoolLayer::moveSpinSelectorSpot(const engine::Vec2& p) {
    setCueBallMoveVisible(false);
    hideNode("cmp_ball_move_void");
    engine::Node* disc = getObject(DISC);
    if (!disc)
        return;
    const float R = halfWidth(disc), r = halfWidth(getObject(TAB_BALL));
    const engine::Vec2 o = disc->getPosition();
    // p must be in the same space as the disc's position. With the centre at (0, 0), R 60 and r
    // 15, a finger at (30, 40) is 50 away: the spot follows it, the marker moves 15 * 50 / 60 =
    // 12.5 along (0.6, 0.8), and spinRadius becomes about 0.83.
    const double dx = static_cast<double>(p.x) - o.x, dy = static_cast<double>(p.y) - o.y;
    const float dist = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // The exact centre has no direction: the spot and the marker rest there.
    const engine::Vec2 n = dist > 0 ? engine::Vec2(static_cast<float>(dx) / dist, static_cast<float>(dy) / dist)
                                    : engine::Vec2::ZERO;
    const engine::Vec2 m = layoutPoint(MARKER);
    engine::Vec2 spotAt, markerAt;
    if (dist <= R) {
        spotAt = p;
        markerAt = m + n * (r * dist / R);
        spinRadius = R > 0 ? dist / R : 0.0;
    } else {
        // Outside the disc only the direction counts. With the same sizes a finger at (60, 80)
        // puts the spot on the rim at (36, 48), the marker (9, 12) from its layout point, and the
        // spin at its full 1.
        spotAt = o + n * R;
        markerAt = m + n * r;
        spinRadius = 1.0;
    }
    for (const char* name : {SPOT, INNER, OUTER})
        if (engine::Node* node = getObject(name))
            node->setPosition(spotAt);
    if (engine::Node* marker = getObject(MARKER))
        marker->setPosition(markerAt);
    spinAngle = std::atan2(p.y - o.y, p.x - o.x);
    NotificationQueue::pushEvent(SPIN_SELECTOR_SPOT_MOVING, nullptr, false);
}

// Normally runs twice for one replayed stroke. The first call finds the selector hidden, opens it
// and starts the spot, whose sequence calls back here; the second finds it open, closes it and
// starts the cue. Without spin, in a live match or with no layer the cue starts at once.
void PoolLayer::animateSpinSelectorForReplay() {
    if (spinRadius == 0 || (match && match->isLiveMatch()) || !spinSelectorLayer) {
        animateCue();
        return;
    }
    if (!isSpinSelectorShown()) {
        spinSelectorLayer->runAction(engine::CallFunc::create([this] {
            spinSelectorLayer->setVisible(true);
            animateSpinSelectorArrow();
            NotificationQueue::pushEvent(SPIN_SELECTOR_SHOWN, nullptr, true);
            animateSpinSelectorSpot();
        }));
        return;
    }
    spinSelectorLayer->runAction(engine::CallFunc::create([this] {
        hideSpinSelector();
        animateCue();
    }));
}

void PoolLayer::animateSpinSelectorSpot() {
    engine::Node* spot = getObject(SPOT);
    if (!spot) {
        animateSpinSelectorForReplay();
        return;
    }
    const float s = static_cast<float>(getAnimationSpeed());
    const float R = halfWidth(getObject(DISC));
    const engine::Vec2 to = layoutPoint(SPOT) + engine::Vec2(static_cast<float>(std::cos(spinAngle)),
                                                              static_cast<float>(std::sin(spinAngle))) *
                                                    (R * static_cast<float>(spinRadius));
    spot->runAction(engine::Sequence::create(engine::MoveTo::create(2.0f / s, to),
                                             engine::CallFunc::create([this] { animateSpinSelectorForReplay(); })));
}

}  // namespace pool
