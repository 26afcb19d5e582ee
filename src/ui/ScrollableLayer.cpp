#include "ui/ScrollableLayer.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Kinematics.h"
#include "core/NodeHelper.h"
#include "core/Singleton.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/DrawNode.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "core/DisplayHelper.h"

namespace pool {

namespace {

// A finger this far from where it went down makes the gesture a scroll.
const float MOVE_DISTANCE = 50;
// A finger held still on a button this long presses it.
const float PRESS_DELAY = 0.2f;
// The release speed is taken over the samples of this last stretch.
const float VELOCITY_WINDOW = 0.3f;
const float DEFAULT_SAMPLE_AGE = 0.01f;
const float MAX_VELOCITY = 2500;
const float MIN_DECELERATION = 50;
// Past an end the content moves at this share of the finger's travel.
const float RESISTANCE = 0.3f;
// Deceleration grows by this factor per point past an end.
const float OVERSCROLL_BRAKE = 1.07f;
const float SNAP_DURATION = 0.3f;
const int MICROSECONDS = 1000000;

ScrollableLayer::Clock& clock() {
    static ScrollableLayer::Clock instance;
    return instance;
}

float secondsBetween(int64_t earlier, int64_t later) {
    return static_cast<float>(static_cast<double>(later - earlier) / MICROSECONDS);
}

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}


// The edge hints: a chevron pointing where more of the row lies, on a dark disc so that it reads
// over any picture, drawn over the content.
constexpr int HINT_Z = 500;
constexpr float HINT_INSET = 28;
constexpr float HINT_RADIUS = 22;
constexpr float HINT_CLEAR_HEIGHT = 8 * HINT_RADIUS;

engine::Node* makeHint(bool right) {
    engine::DrawNode* hint = engine::DrawNode::create();
    hint->drawSolidCircle(engine::Vec2::ZERO, HINT_RADIUS, 0, 48, engine::Color4B(8, 16, 26, 200));
    const float s = right ? 1.0f : -1.0f;
    const engine::Vec2 chevron[] = {engine::Vec2(-6 * s, -12), engine::Vec2(10 * s, 0), engine::Vec2(-6 * s, 12)};
    hint->drawSolidPoly(chevron, 3, engine::Color4B(255, 255, 255, 235));
    hint->setName(right ? "scroll_hint_right" : "scroll_hint_left");
    hint->setVisible(false);
    return hint;
}

}  // namespace

void ScrollableLayer::setClock(Clock clockFunction) {
    clock() = std::move(clockFunction);
}

void ScrollableLayer::resetForTests() {
    clock() = nullptr;
}

namespace {
const StaticReset processReset(ResetLayer::SCREENS, &ScrollableLayer::resetForTests);
}  // namespace

int64_t ScrollableLayer::now() {
    if (clock())
        return clock()();
    timeval time{};
    gettimeofday(&time, nullptr);
    return static_cast<int64_t>(time.tv_sec) * MICROSECONDS + time.tv_usec;
}

ScrollableLayer* ScrollableLayer::create(bool vertical) {
    auto* layer = new ScrollableLayer();
    if (!layer->init(vertical)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ScrollableLayer::~ScrollableLayer() {
    if (listener_)
        dispatcher()->removeEventListener(listener_.get());
}

bool ScrollableLayer::init(bool vertical) {
    if (content_)
        return false;
    vertical_ = vertical;
    content_ = engine::Layer::create();
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    content_->addChild(menu, MENU_Z_ORDER, MENU_TAG);
    // The layer hands touches to its buttons itself.
    dispatcher()->removeEventListenersForTarget(menu);
    addChild(content_);
    if (!vertical_) {
        leftHint_ = makeHint(false);
        rightHint_ = makeHint(true);
        addChild(leftHint_, HINT_Z);
        addChild(rightHint_, HINT_Z);
    }
    return true;
}

void ScrollableLayer::updateHints() {
    if (!leftHint_ || !rightHint_)
        return;
    const float x = content_->getPositionX();
    // Half a point of slack: a row that fits shows no hint for a rounding.
    const bool moreLeft = hintsEnabled_ && getMinX() + static_cast<float>(padding_) + x < -0.5f;
    const bool moreRight = hintsEnabled_ && getMaxX() - static_cast<float>(padding_) + x > 0.5f;
    leftHint_->setVisible(moreLeft);
    rightHint_->setVisible(moreRight);
    if (!moreLeft && !moreRight)
        return;
    // Low on the row's buttons, below the captions in their middle (the middle of the content
    // when it has none; the middle of a button too small to hold the hint apart from its caption).
    float y = (getMinYForObject(content_) + getMaxYForObject(content_)) / 2;
    if (engine::Node* menu = content_->getChildByTag(MENU_TAG))
        for (engine::Node* item : menu->getChildren())
            if (item->isVisible()) {
                const engine::Rect button = item->getBoundingBox();
                y = (button.size.height >= HINT_CLEAR_HEIGHT ? button.getMinY() + HINT_RADIUS + HINT_INSET / 2
                                                              : button.getMidY()) +
                    menu->getPositionY();
                break;
            }
    y += content_->getPositionY();
    // At the edges of what shows of the row: the layer's box within its parent's width.
    const engine::Rect box = getBoundingBox();
    const float parentWidth = getParent() ? getParent()->getContentSize().width : box.getMaxX();
    const float left = std::max(box.getMinX(), 0.0f), right = std::min(box.getMaxX(), parentWidth);
    auto local = [this](float parentX) {
        const engine::Vec2 world = getParent() ? getParent()->convertToWorldSpace(engine::Vec2(parentX, 0))
                                               : engine::Vec2(parentX, 0);
        return convertToNodeSpace(world).x;
    };
    leftHint_->setPosition(local(left + HINT_INSET), y);
    rightHint_->setPosition(local(right - HINT_INSET), y);
}

float ScrollableLayer::getMinX() const {
    return getMinXForObject(content_) - static_cast<float>(padding_);
}

float ScrollableLayer::getMaxX() const {
    const float parentWidth = getParent() ? getParent()->getContentSize().width : 0;
    return getMaxXForObject(content_) + static_cast<float>(padding_) - parentWidth;
}

float ScrollableLayer::getMinY() const {
    return getMinYForObject(content_) - static_cast<float>(padding_);
}

float ScrollableLayer::getMaxY() const {
    return getMaxYForObject(content_) + static_cast<float>(padding_);
}

float ScrollableLayer::lowerEnd() const {
    return std::max(0.0f, -getMinY());
}

float ScrollableLayer::rightEnd() const {
    return std::max(0.0f, getMaxX());
}

void ScrollableLayer::scrollToPosition(const engine::Vec2& target, float duration) {
    if (duration == 0) {
        unscheduleUpdate();
        content_->stopAllActions();
        content_->setPosition(target);
        return;
    }
    engine::Layer* content = content_;
    // The event follows the move on each of its frames, the last one included, and stops with it.
    content_->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(duration, target),
                              engine::EveryFrame::create([] { dispatcher()->dispatchCustomEvent(HAS_SCROLLED); })),
        engine::CallFunc::create([content] { content->stopAllActions(); })));
}

void ScrollableLayer::scrollToTop(float duration) {
    scrollToPosition(engine::Vec2(0, 0), duration);
}

void ScrollableLayer::scrollToBottom(float duration) {
    const float v = getMinY() + DisplayHelper::getVerticalAlignOffset();
    scrollToPosition(engine::Vec2(0, v > 0 ? 0 : -v), duration);
}

void ScrollableLayer::scrollToLeft(float duration) {
    const float minX = getMinX();
    scrollToPosition(engine::Vec2(minX > 0 ? 0 : -minX, 0), duration);
}

void ScrollableLayer::scrollToRight(float duration) {
    const float maxX = getMaxX();
    scrollToPosition(engine::Vec2(maxX < 0 ? 0 : -maxX, 0), duration);
}

void ScrollableLayer::scrollToPositionX(float x, float duration) {
    scrollToPosition(engine::Vec2(x, 0), duration);
}

void ScrollableLayer::scrollToPositionY(float y, float duration) {
    scrollToPosition(engine::Vec2(0, y), duration);
}

engine::Menu* ScrollableLayer::touchedMenu() const {
    return touchedButton_ ? dynamic_cast<engine::Menu*>(touchedButton_->getParent()) : nullptr;
}

bool ScrollableLayer::forwardToMenu(engine::EventTouch::EventCode code) {
    engine::Menu* menu = touchedMenu();
    if (!menu || !savedTouch_)
        return false;
    engine::EventTouch event(code, {savedTouch_.get()});
    switch (code) {
        case engine::EventTouch::EventCode::BEGAN:
            return menu->onTouchBegan(savedTouch_.get(), &event);
        case engine::EventTouch::EventCode::MOVED:
            menu->onTouchMoved(savedTouch_.get(), &event);
            break;
        case engine::EventTouch::EventCode::ENDED:
            menu->onTouchEnded(savedTouch_.get(), &event);
            break;
        case engine::EventTouch::EventCode::CANCELLED:
            menu->onTouchCancelled(savedTouch_.get(), &event);
            break;
    }
    return true;
}

bool ScrollableLayer::buttonTouchBegan() {
    if (forwardToMenu(engine::EventTouch::EventCode::BEGAN)) {
        forwarded_ = true;
        // Kept alive until the menu has seen the end of the touch.
        retain();
        return true;
    }
    touchedButton_ = nullptr;
    return false;
}

// The hand-over ends before the menu hears of it: the press may take this layer off the screen
// (a button that swaps the menu), and what that does to the layer must not end the touch again,
// which would give up the touch's hold twice.
void ScrollableLayer::buttonTouchEnded() {
    forwarded_ = false;
    forwardToMenu(engine::EventTouch::EventCode::ENDED);
    autorelease();
}

void ScrollableLayer::buttonTouchCancelled() {
    forwarded_ = false;
    forwardToMenu(engine::EventTouch::EventCode::CANCELLED);
    autorelease();
}

void ScrollableLayer::setLastTouchEvent(engine::Touch* touch, engine::Event* /*event*/) {
    engine::Touch* copy = engine::Touch::create();
    const engine::Vec2 point = touch->getLocationInView();
    copy->setTouchInfo(touch->getId(), point.x, point.y);
    savedTouch_ = copy;
}

void ScrollableLayer::forgetButton() {
    if (forwarded_)
        buttonTouchCancelled();
    touchedButton_ = nullptr;
}

void ScrollableLayer::endGesture() {
    touchActive_ = false;
    unscheduleUpdate();
}

void ScrollableLayer::raise(const char* eventName) {
    dispatcher()->dispatchCustomEvent(eventName);
}

void ScrollableLayer::onEnter() {
    Layer::onEnter();
    if (listener_)
        dispatcher()->removeEventListener(listener_.get());
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    touchedButton_ = nullptr;
}

void ScrollableLayer::onExit() {
    unscheduleUpdate();
    // A press handed to a button must end here, or the menu stays pressed and the layer's own
    // reference for the hand-over is never given back.
    forgetButton();
    touchActive_ = false;
    Layer::onExit();
}

void ScrollableLayer::visit(engine::RenderQueue& queue, const engine::AffineTransform& parentToWorld) {
    if (!isVisible())
        return;
    // The hints follow the content as it is drawn, wherever a scroll, a fling or a jump left it.
    updateHints();
    // The box in the parent's space is the clip rectangle as it stands.
    queue.pushClipRect(getBoundingBox());
    Layer::visit(queue, parentToWorld);
    queue.popClipRect();
}

bool ScrollableLayer::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (touchActive_ || touch->getId() != 0 || !enabled_ || touchedButton_)
        return false;
    const engine::Vec2 location = touch->getLocation();
    if (!getBoundingBox().containsPoint(location) || !isTop(this, location))
        return false;

    // Buttons added since the last gesture must not take touches themselves.
    removeMenuEventListeners(this);
    touchActive_ = true;
    setLastTouchEvent(touch, event);
    history_.clear();
    startLocation_ = location;
    startTime_ = now();
    history_.push_back({location, startTime_});
    moved_ = released_ = forwarded_ = false;
    touchedButton_ = getTouchedButton(content_, location);
    scheduleUpdate();
    return true;
}

void ScrollableLayer::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (!enabled_ || !touchActive_)
        return;
    setLastTouchEvent(touch, event);
    const engine::Vec2 location = touch->getLocation();
    const engine::Vec2 previous = history_.empty() ? startLocation_ : history_.back().position;

    if (scrollEnabled_) {
        engine::Vec2 position = content_->getPosition();
        if (vertical_) {
            const float delta = previous.y - location.y;
            const bool inRange = position.y >= 0 && position.y <= lowerEnd();
            position.y -= inRange ? delta : RESISTANCE * delta;
            position.y = std::max(position.y, scrollThreshold_);
        } else {
            const float delta = previous.x - location.x;
            const bool inRange = position.x >= -rightEnd() && position.x <= 0;
            position.x -= inRange ? delta : RESISTANCE * delta;
        }
        content_->setPosition(position);
    }

    history_.push_back({location, now()});
    raise(HAS_SCROLLED);
    if (!moved_) {
        const engine::Vec2 travel = location - startLocation_;
        moved_ = std::hypot(travel.x, travel.y) >= MOVE_DISTANCE;
    }
}

void ScrollableLayer::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (!enabled_)
        return;
    setLastTouchEvent(touch, event);
    const engine::Vec2 location = touch->getLocation();
    if (!history_.empty())
        history_.pop_back();

    // The finger's travel since the oldest sample of the last 0.3 s, and that sample's age.
    float distance = 0;
    float age = DEFAULT_SAMPLE_AGE;
    const int64_t time = now();
    while (!history_.empty()) {
        const float sampleAge = secondsBetween(history_.back().time, time);
        if (sampleAge > VELOCITY_WINDOW)
            break;
        distance = axis(location) - axis(history_.back().position);
        age = sampleAge;
        history_.pop_back();
    }

    if (scrollEnabled_) {
        velocity_ = std::clamp(uFromAST(0, distance, age), -MAX_VELOCITY, MAX_VELOCITY);
        deceleration_ = aFromTUV(1, velocity_, 0);
        if (std::fabs(deceleration_) < MIN_DECELERATION)
            deceleration_ = deceleration_ < 0 ? -MIN_DECELERATION : MIN_DECELERATION;
    } else {
        velocity_ = 0;
        deceleration_ = 0;
    }
    touchActive_ = false;
    released_ = true;
    raise(HAS_RELEASED);
}

void ScrollableLayer::onTouchCancelled(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    forgetButton();
    touchActive_ = false;
}

void ScrollableLayer::update(float dt) {
    if (enabled_ && !released_) {
        // The finger is down.
        if (!touchedButton_)
            return;
        bool onButton = false;
        if (!moved_ && !history_.empty() && touchedButton_->getParent()) {
            const engine::Vec2 local =
                touchedButton_->getParent()->convertToNodeSpace(history_.back().position);
            onButton = touchedButton_->getBoundingBox().containsPoint(local);
        }
        if (onButton) {
            if (forwarded_)
                forwardToMenu(engine::EventTouch::EventCode::MOVED);
            else if (secondsBetween(startTime_, now()) >= PRESS_DELAY)
                buttonTouchBegan();
        } else {
            forgetButton();
        }
        return;
    }

    if (moved_) {
        // A scroll: a press handed over is cancelled.
        forgetButton();
        if (velocity_ == 0)
            snapBack();
        else
            flingStep(dt);
        return;
    }

    // A tap: the button gets the began on the first frame after the lift and the end on the next.
    if (forwarded_) {
        buttonTouchEnded();
        endGesture();
        touchedButton_ = nullptr;
    } else if (touchedButton_) {
        if (!buttonTouchBegan())
            endGesture();
    } else {
        endGesture();
    }
}

void ScrollableLayer::flingStep(float dt) {
    engine::Vec2 position = content_->getPosition();
    float a = deceleration_;
    if (vertical_) {
        const float bottom = lowerEnd();
        if (position.y > bottom)
            a *= std::pow(OVERSCROLL_BRAKE, position.y - bottom);
        else if (position.y < 0)
            a *= std::pow(OVERSCROLL_BRAKE, -position.y);
    } else {
        const float right = rightEnd();
        const float minX = getMinX();
        if (position.x < -right)
            a *= std::pow(OVERSCROLL_BRAKE, -right - position.x);
        else if (position.x > -minX)
            a *= std::pow(OVERSCROLL_BRAKE, position.x + minX);
    }

    float v = vFromATU(a, dt, velocity_);
    if ((v > 0 && velocity_ < 0) || (v < 0 && velocity_ > 0))
        v = 0;
    const float s = sFromTUV(dt, velocity_, v);

    if (vertical_) {
        if (position.y + s <= scrollThreshold_) {
            velocity_ = 0;
            endGesture();
            content_->setPositionY(scrollThreshold_);
            scrollToPosition(engine::Vec2(0, 0), SNAP_DURATION);
            return;
        }
        position.y += s;
    } else {
        position.x += s;
    }
    content_->setPosition(position);
    raise(HAS_SCROLLED);
    velocity_ = v;
}

void ScrollableLayer::snapBack() {
    endGesture();
    const engine::Vec2 position = content_->getPosition();
    if (vertical_) {
        if (position.y > lowerEnd())
            scrollToBottom(SNAP_DURATION);
        else if (position.y < 0)
            scrollToTop(SNAP_DURATION);
    } else {
        if (position.x < -rightEnd())
            scrollToRight(SNAP_DURATION);
        else if (position.x > -getMinX())
            scrollToLeft(SNAP_DURATION);
    }
}

engine::MenuItem* getTouchedButton(engine::Node* node, const engine::Vec2& point) {
    if (!node)
        return nullptr;
    const engine::Vec2 local = node->convertToNodeSpace(point);
    engine::MenuItem* best = nullptr;
    auto consider = [&best](engine::MenuItem* candidate) {
        if (candidate && (!best || candidate->getLocalZOrder() > best->getLocalZOrder()))
            best = candidate;
    };
    for (engine::Node* child : node->getChildren()) {
        auto* item = dynamic_cast<engine::MenuItem*>(child);
        if (item && isAncestorVisible(item) && item->getBoundingBox().containsPoint(local))
            consider(item);
        consider(getTouchedButton(child, point));
    }
    return best;
}

void removeMenuEventListeners(engine::Node* node) {
    if (!node)
        return;
    for (engine::Node* child : node->getChildren())
        if (dynamic_cast<engine::Menu*>(child))
            dispatcher()->removeEventListenersForTarget(child);
    for (engine::Node* child : node->getChildren()) removeMenuEventListeners(child);
}

}  // namespace pool
