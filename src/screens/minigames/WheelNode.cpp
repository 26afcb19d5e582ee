/*
 * Turns a finger's drag into a spin that ends on the position the wheel's model gives. Touches
 * turn the node directly until spin() fixes a speed, asks the server for a result and hands the
 * motion to update(). From then on the wheel runs at constant speed until the launch phase is over
 * and the answer is in, and then slows to rest on the result; a failed request makes it slow down
 * where it is. Angles are in degrees, and every phase computes the rotation from a base angle and
 * a start time, so the frame rate does not affect where it stops.
 */
#include "screens/minigames/WheelNode.h"

#include <cmath>
#include <random>

#include "core/Kinematics.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/Sprite.h"
#include "model/Wheel.h"
#include "model/WallClock.h"
#include "net/WebResponse.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29578;
constexpr float TINY_VECTOR = 2e-37f;
constexpr float TINY_ANGLE = 1.1920929e-07f;

// Kept in a function so that it is constructed on first use. While it is empty, nextRandom() uses
// its own generator.
WheelNode::Random& randomSource() {
    static WheelNode::Random random;
    return random;
}

uint32_t nextRandom() {
    if (randomSource())
        return randomSource()();
    static std::mt19937 engine(std::random_device{}());
    // Keeps the low 31 bits, so the value also fits a signed int without turning negative.
    return engine() & 0x7fffffffu;
}

void dispatch(const char* name) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name);
}

// A vector of almost no length is returned unchanged, which avoids dividing by zero when the
// finger is right on the wheel's centre.
engine::Vec2 normalised(engine::Vec2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length < TINY_VECTOR ? v : engine::Vec2(v.x / length, v.y / length);
}

}  // namespace

void WheelNode::setRandom(Random random) {
    randomSource() = std::move(random);
}

// Seconds as a double, because a float could not hold a clock time together with its fraction.
// Only differences between two readings are narrowed to float.
double WheelNode::now() {
    const timeval t = getWallClock();
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Drops the fraction and keeps the sign: 725.9 gives 5 and -725.9 gives -5.
int WheelNode::remainder360(double value) {
    return static_cast<int>(std::trunc(value)) % 360;
}

WheelNode* WheelNode::create(Wheel* wheel) {
    auto* node = new WheelNode(wheel);
    if (!node->init()) {
        // The node has not been handed to the autorelease pool yet, so a failed init() has to
        // delete it directly.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool WheelNode::init() {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(WHEEL_FRAME);
    if (!picture || !wheel_)
        return false;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setContentSize(picture->getContentSize());
    picture->setPosition(engine::Vec2(picture->getContentSize().width / 2, picture->getContentSize().height / 2));
    addChild(picture, 0);
    picture->setRotation(PICTURE_TURN);
    // The model's position at creation is the zero point from which handleServerResponse()
    // measures how far the wheel was dragged.
    referencePosition_ = static_cast<float>(wheel_->getPosition());
    setWholeRotation(referencePosition_);
    return true;
}

void WheelNode::onEnter() {
    engine::Node::onEnter();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return touchBegan(touch); };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { touchMoved(touch); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { touchEnded(touch); };
    // The reference is kept so that setEnabled() can reach the listener between onEnter() and
    // onExit(); outside that span setEnabled() does nothing.
    listener_ = engine::RefPtr<engine::EventListenerTouchOneByOne>(listener);
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void WheelNode::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    listener_.reset();
    unscheduleUpdate();
    engine::Node::onExit();
}

void WheelNode::setEnabled(bool enabled) {
    if (listener_)
        listener_->setEnabled(enabled);
}

float WheelNode::getCurrentVelocity() const {
    return vFromATU(acceleration_, static_cast<float>(now() - touchStart_), speed_);
}

// Draws whole degrees but keeps the fraction in exact_, so slow movement is not lost. Three steps
// of 0.4 from 0 draw 0, 0 and 1, while exact_ reaches 1.2.
void WheelNode::setWholeRotation(double degrees) {
    exact_ = degrees;
    setRotation(static_cast<float>(std::trunc(degrees)));
}

// The signed turn of the finger round the centre since its last point, from the cross and dot
// products of the two directions. Going clockwise from straight above the centre to its right
// gives a cross product of 1 and a dot product of 0, hence +90, the sign setRotation() uses for
// clockwise.
float WheelNode::stepAngle(engine::Touch* touch) const {
    const engine::Rect box = getBoundingBox();
    const engine::Vec2 centre(box.getMidX(), box.getMidY());
    const engine::Vec2 a = normalised(touch->getLocation() - centre);
    const engine::Vec2 b = normalised(touch->getPreviousLocation() - centre);
    float angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    if (std::fabs(angle) < TINY_ANGLE)
        angle = 0;
    return static_cast<float>(angle * DEGREES_PER_RADIAN);
}

bool WheelNode::touchBegan(engine::Touch* touch) {
    // Only the first finger spins the wheel, and only a wheel that is shown.
    if (!touch || touch->getId() != 0 || spinning_)
        return false;
    if (!isVisible() || (getParent() && !getParent()->isVisible()))
        return false;
    // This moment times the drag for the launch speed and is also the origin of the launch phase's
    // clock in update().
    touchStart_ = now();
    direction_ = NO_DIRECTION;
    swept_ = 0;
    return true;
}

// Sums the signed steps until they reach DIRECTION_SWEEP one way, which fixes the direction for
// the rest of the drag. After that only steps in this direction add to swept_, although the wheel
// follows every step.
void WheelNode::touchMoved(engine::Touch* touch) {
    if (spinning_)
        return;
    const float step = stepAngle(touch);
    if (direction_ == NO_DIRECTION) {
        swept_ += step;
        if (swept_ >= DIRECTION_SWEEP)
            direction_ = CLOCKWISE;
        else if (swept_ <= -DIRECTION_SWEEP)
            direction_ = ANTI_CLOCKWISE;
        else
            return;  // the wheel does not follow the finger before its direction is fixed
    } else if (step * static_cast<float>(direction_) > 0) {
        swept_ += step;
    }
    lastMove_ = now();
    setWholeRotation(exact_ + step);
    // The spin can start with the finger still down: when the step in the chosen direction is
    // below SLOW_STEP, when a full turn has been swept, or when the drag has lasted too long.
    if (step * static_cast<float>(direction_) < SLOW_STEP ||
        static_cast<float>(direction_) * swept_ >= 360.0f || lastMove_ - touchStart_ > LONGEST_DRAG)
        spin(swept_);
}

void WheelNode::touchEnded(engine::Touch* touch) {
    // A tap, or a drag too short to fix a direction, ends without a spin.
    if (spinning_ || direction_ == NO_DIRECTION)
        return;
    setWholeRotation(exact_ + stepAngle(touch));
    spin(swept_);
}

void WheelNode::spin(float sweep) {
    resultReceived_ = false;
    decelerating_ = false;
    failed_ = false;
    spinning_ = true;
    setEnabled(false);
    const float dir = static_cast<float>(direction_);
    // Makes the sweep agree with the direction: clockwise with a sweep of -10 becomes 350.
    if (dir * sweep < 0)
        sweep += dir * 360.0f;
    startRotation_ = static_cast<float>(exact_);
    float t = static_cast<float>(now() - touchStart_);
    // A drag too short to time gets a made-up duration of 0.001 to 0.00119 seconds. A sweep of 10
    // degrees then gives roughly 8,400 to 10,000 degrees a second, before the limits below.
    if (t < SHORTEST_DRAG)
        t = static_cast<float>(100 + nextRandom() % 20) * 0.001f / 100.0f;
    speed_ = uFromAST(0, sweep, t);
    // The random factor lies between 201/300 and 300/300, so speeds over the limit land at 67 to
    // 100 percent of it and fast spins differ. Speeds that are too low are raised to
    // LOWEST_VELOCITY. Multiplying by dir compares sizes in either direction.
    if (speed_ * dir > MAX_VELOCITY)
        speed_ = MAX_VELOCITY * static_cast<float>(300 - nextRandom() % 100) / 300.0f * dir;
    else if (speed_ * dir < LOWEST_VELOCITY)
        speed_ = LOWEST_VELOCITY * dir;
    // The even slowing that would stop the wheel after MAX_TIME. At 360 degrees a second and 5
    // seconds this is -72, and the distance sent to the server is 900.
    acceleration_ = aFromTUV(MAX_TIME, speed_, 0);
    const float requested = sFromAUV(acceleration_, speed_, 0);
    // The wheel carries on from where it was let go, timed from the launch.
    constantRotation_ = exact_;
    constantTime_ = now();
    launchOver_ = false;
    // The callback holds a reference, so the node still exists when the answer comes, even if it
    // has left the scene.
    engine::RefPtr<WheelNode> self(this);
    wheel_->getSpinResultFromServer(static_cast<int>(requested), static_cast<int>(startRotation_),
                                    [self](WebResponse* response) {
                                        // A node no longer shown has nobody to tell.
                                        if (self->isRunning())
                                            self->handleServerResponse(response);
                                    });
    scheduleUpdate();
    // Sent last, when the spin's state is complete and update() is scheduled, so listeners find a
    // wheel already spinning.
    dispatch(START_SPIN);
}

// Moves the base of the constant motion to the given time so that a new speed causes no jump: from
// 100 degrees at 200 a second, half a second later the base is 200. It has to run while speed_
// still holds the old speed.
void WheelNode::rebaseConstant(double at) {
    constantRotation_ = constantRotation_ + static_cast<double>(speed_) * (at - constantTime_);
    constantTime_ = at;
}

void WheelNode::handleServerResponse(WebResponse* response) {
    // An answer that arrives when no spin is running is ignored.
    if (!spinning_)
        return;
    const double at = now();
    if (response && response->getError().empty()) {
        // The turn already made by hand is taken off the model's displacement: 1000 with a start
        // at 50 and a reference of 20 leaves 970. Over 5 seconds that means a speed of 388 and an
        // acceleration of -77.6.
        const float x = static_cast<float>(wheel_->getDisplacement() -
                                           remainder360(static_cast<double>(startRotation_) - referencePosition_));
        // An answer during the launch phase changes the constant speed from here on.
        if (!launchOver_)
            rebaseConstant(at);
        acceleration_ = aFromSTV(x, MAX_TIME, 0);
        speed_ = uFromSTV(x, MAX_TIME, 0);
        resultTime_ = at;
        resultReceived_ = true;
        return;
    }
    FailedResponse::show(BasicScreen::getCurrentScreen(), response,
                         FailedResponse::Options{FailedResponse::Shown::HANDLED, ERROR_SECONDS});
    // Nothing to stop on: the wheel slows to rest where it is.
    failed_ = true;
    failedSince_ = at;
    failedRotation_ = exact_;
    failedSpeed_ = static_cast<double>(speed_);
}

// Plans the final slowing from the wheel's present angle. The answer may have come during the
// launch phase, so only what is left of MAX_TIME since then is available.
void WheelNode::startDeceleration(double at) {
    decelerating_ = true;
    const double dir = direction_ == NO_DIRECTION ? 1.0 : static_cast<double>(direction_);
    const double tS0 = at - resultTime_;
    const double left = static_cast<double>(MAX_TIME) - tS0;
    decelerationBase_ = exact_;
    double distance = 0;
    if (left > 0) {
        // The model's new position with whole turns added in the spin direction, the nearest to
        // where the present speed would naturally stop.
        const double natural = std::fabs(static_cast<double>(speed_)) * left / 2;
        distance = (wheel_->getPosition() - exact_) * dir;
        // Brings the distance into the range from 0 up to 360, negative values included: -30
        // becomes 330. Say it is 150, with a speed of 388 and 4 seconds left: the natural stop is
        // 776 away, the loop goes on to 870, and the wheel starts at 435 and slows by 108.75 a
        // second.
        distance -= 360.0 * std::floor(distance / 360.0);
        while (distance + 360.0 <= natural + 180.0) distance += 360.0;
    }
    // Uniform to rest over what is left of the 5 s: u = 2D / T, a = -2D / T^2.
    decelerationSpeed_ = left > 0 ? 2 * distance / left * dir : 0;
    // With no time left both values are 0: the wheel stands still, and update() sets the model's
    // position at the end.
    decelerationAcceleration_ = left > 0 ? -2 * distance / (left * left) * dir : 0;
    decelerationStart_ = tS0;
}

void WheelNode::update(float) {
    const double at = now();
    if (failed_) {
        // Time is capped at the stopping time, since the formula would turn the wheel backwards
        // beyond it.
        const double t = std::min(at - failedSince_, static_cast<double>(FAILED_STOP_SECONDS));
        const double a = -failedSpeed_ / FAILED_STOP_SECONDS;
        setWholeRotation(failedRotation_ + failedSpeed_ * t + a * t * t / 2);
        if (at - failedSince_ >= FAILED_STOP_SECONDS) {
            unscheduleUpdate();
            spinning_ = false;
            dispatch(SPIN_FAILED);
        }
        return;
    }
    // The launch phase's clock: d from the touch start at the present speed.
    const float d = sFromATU(0, static_cast<float>(at - touchStart_), speed_);
    const float f = startRotation_ + d;
    // Once set, the flag stays set for this spin. A clockwise spin from 30 passes on the first
    // frame that has moved. An anti-clockwise one from 300 at 100 degrees a second passes only
    // just beyond d = -300, about three seconds after the touch began.
    if (!launchOver_ && std::fabs(d + static_cast<float>(remainder360(f))) >
                            std::fabs(static_cast<float>(remainder360(startRotation_))))
        launchOver_ = true;
    if (resultReceived_ && launchOver_) {
        if (!decelerating_)
            startDeceleration(at);
        const double tS = at - resultTime_;
        // After the stop the wheel rests for REST_SECONDS before the end is announced. Setting the
        // model's position removes any rounding left by the motion.
        if (tS > MAX_TIME + REST_SECONDS) {
            unscheduleUpdate();
            spinning_ = false;
            setWholeRotation(wheel_->getPosition());
            dispatch(END_SPIN);
        } else if (tS < MAX_TIME) {
            const double t = tS - decelerationStart_;
            setWholeRotation(decelerationBase_ + decelerationSpeed_ * t + decelerationAcceleration_ * t * t / 2);
        } else {
            // During the rest the formula is held at its final moment, so a frame that skipped the
            // exact stop still shows the wheel there.
            const double t = static_cast<double>(MAX_TIME) - decelerationStart_;
            if (t > 0)
                setWholeRotation(decelerationBase_ + decelerationSpeed_ * t + decelerationAcceleration_ * t * t / 2);
        }
        return;
    }
    // Reached while the launch lasts or the answer is missing; the wheel keeps an even speed for
    // as long as the server takes.
    setWholeRotation(constantRotation_ + static_cast<double>(speed_) * (at - constantTime_));
}

}  // namespace pool
