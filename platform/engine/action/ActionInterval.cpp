/*
 * Timed actions and the containers that combine them. A frame enters through step, which turns the
 * frame time into a progress t and calls update(t); Sequence, Spawn and Repeat turn t back into
 * seconds and call start, update and stop on their children themselves, while RepeatForever steps
 * its inner action. Leaf actions read the node's state in startWithTarget, so that must come
 * before update. Containers retain their children and release them when destroyed. After a child's
 * finishing update they compare target_ with a saved copy, since that update may have stopped
 * them.
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Frame times summed in floating point land a hair short of round durations (60 × 1/60 < 1);
// without this tolerance an action of 1 s would end a frame late.
constexpr float TIME_EPSILON = 1e-6f;

template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// A freshly made action, autoreleased once its duration is accepted; otherwise gone, and null.
template <class T>
T* withDuration(T* action, float duration) {
    if (!action->initWithDuration(duration)) {
        action->release();
        return nullptr;
    }
    return autoreleased(action);
}

float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

// The share of a child's duration that counts in its parent's: an every-frame call takes no time.
float countedDuration(const FiniteTimeAction* action) {
    // Goes by type, not by getDuration: setDuration is public, so an EveryFrame could carry a
    // value other than the 0 it is created with.
    return dynamic_cast<const EveryFrame*>(action) ? 0.0f : action->getDuration();
}

std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : actions)
        if (a)
            out.push_back(a);
    return out;
}

// Needs t in [0, 1] to stay within a byte. Working in float lets the difference be negative; the
// cast drops the fraction, so 255 to 0 at t = 0.5 is 127.5 and gives 127. At t = 1 the result is
// exactly the end value.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(static_cast<float>(from) +
                                (static_cast<float>(to) - static_cast<float>(from)) * t);
}

}  // namespace

// ---- ActionInterval ----

bool ActionInterval::initWithDuration(float duration) {
    // The negated comparison refuses NaN as well as negative values; isfinite adds infinity, which
    // a sum or product of child durations can overflow to.
    if (!(duration >= 0) || !std::isfinite(duration)) {
        log("ActionInterval: refused the duration %f", static_cast<double>(duration));
        return false;
    }
    duration_ = duration;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// The firstTick_ test keeps a freshly started action of duration 0 from counting as done before
// its first step.
bool ActionInterval::isDone() const {
    return !firstTick_ && elapsed_ + TIME_EPSILON >= duration_;
}

void ActionInterval::step(float dt) {
    // The first step after the start is time 0, so the action begins from its start state.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    // The duration test comes first, so nothing is divided by 0. Near the end t is set to exactly
    // 1, because containers finish their children on t >= 1. With a duration of 2, steps of 0.5
    // give t = 0, 0.25, 0.5, 0.75 and 1.
    float t = (duration_ <= 0 || elapsed_ + TIME_EPSILON >= duration_) ? 1.0f : clamp01(elapsed_ / duration_);
    update(t);
}

// ---- Sequence ----

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    if (!sequence->init(actions)) {
        sequence->release();
        return nullptr;
    }
    return autoreleased(sequence);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    actions_ = withoutNulls(actions);
    float total = 0;
    for (FiniteTimeAction* a : actions_) {
        // Retained once per entry and before the duration is checked, so the releases in the
        // destructor balance even when init fails. Entries of 1 s, an EveryFrame and 2 s total 3
        // s.
        a->retain();
        total += countedDuration(a);
    }
    return initWithDuration(total);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    // The copies are autoreleased and the new sequence retains them. Its duration is summed afresh
    // from them, and its progress starts at the beginning.
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) {
            log("Sequence: an action of the sequence has no reverse");
            // The reversals collected so far are autoreleased, so returning early leaks nothing.
            return nullptr;
        }
        reversed.push_back(r);
    }
    return create(reversed);
}

// Starts no child yet: update starts each one when its turn comes, so that it reads the state its
// predecessors left on the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    next_ = 0;
    currentStarted_ = false;
}

// Only the child in progress needs stopping: earlier ones were stopped in update and later ones
// have not been started.
void Sequence::stop() {
    if (next_ < actions_.size() && currentStarted_)
        actions_[next_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// One call may finish several children, so a long frame skips none. With children of 1 s and 2 s,
// t = 0.5 is 1.5 s: the first is started, updated to 1 and stopped, then the second is started and
// gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    Node* target = target_;
    if (!target)
        return;
    const float time = t * duration_;
    float begin = 0;
    // The start time of the current child, summed again on each call from the children already
    // finished.
    for (size_t i = 0; i < next_; ++i) begin += countedDuration(actions_[i]);
    while (next_ < actions_.size()) {
        FiniteTimeAction* action = actions_[next_];
        const float d = countedDuration(action);
        // t >= 1 finishes whatever is left, so rounding in the sums cannot leave a last child
        // open. A child of no duration finishes as soon as its turn comes.
        const bool finishes = t >= 1 || time + TIME_EPSILON >= begin + d;
        if (!currentStarted_) {
            currentStarted_ = true;
            action->startWithTarget(target);
        }
        if (!finishes) {
            action->update(d > 0 ? clamp01((time - begin) / d) : 1.0f);
            return;
        }
        // Moved on before the last update: that update may stop this sequence (and so must not
        // stop the finished action a second time).
        ++next_;
        currentStarted_ = false;
        action->update(1);
        action->stop();
        if (target_ != target)
            return;  // stopped from inside
        begin += d;
    }
}

// ---- Spawn ----

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    if (!spawn->init(actions)) {
        spawn->release();
        return nullptr;
    }
    return autoreleased(spawn);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    actions_ = withoutNulls(actions);
    float longest = 0;
    for (FiniteTimeAction* a : actions_) {
        // As in Sequence, retained before the duration check so that a failed init still releases
        // evenly.
        a->retain();
        longest = std::max(longest, countedDuration(a));
    }
    finished_.assign(actions_.size(), false);
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) {
            log("Spawn: an action of the spawn has no reverse");
            return nullptr;
        }
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    // All children start together, before any update, so each reads the node as it was at the
    // start of the spawn, unlike the children of a Sequence.
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    // Children that finished early were already stopped in update, so they are passed over here.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

// Each child gets its own progress from the shared time. With children of 2 s and 1 s, t = 0.5 is
// 1 s: the first gets 0.5, the second gets 1 and is finished, and later updates skip it.
void Spawn::update(float t) {
    Node* target = target_;
    if (!target)
        return;
    const float time = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i])
            continue;
        FiniteTimeAction* action = actions_[i];
        const float d = countedDuration(action);
        float local = (t >= 1 || d <= 0) ? 1.0f : clamp01(time / d);
        bool everyFrame = dynamic_cast<EveryFrame*>(action) != nullptr;
        // An EveryFrame counts as 0 s, so its local progress is 1 from the first update; judged by
        // that it would end at once. It ends with the spawn instead.
        bool finishes = everyFrame ? t >= 1 : local >= 1;
        if (finishes)
            finished_[i] = true;
        action->update(local);
        if (target_ != target)
            return;  // stopped from inside
        if (finishes)
            action->stop();
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        log("Repeat: no action to repeat");
        return nullptr;
    }
    auto* repeat = new Repeat();
    // The total may overflow to infinity, which is refused and gives null. With times 0 the
    // duration is 0 and the inner action is never started.
    if (!repeat->initWithDuration(countedDuration(action) * static_cast<float>(times))) {
        repeat->release();
        return nullptr;
    }
    // Retained only once the duration is accepted; after a refusal inner_ is still null and the
    // destructor has nothing to release.
    action->retain();
    repeat->inner_ = action;
    repeat->times_ = times;
    return autoreleased(repeat);
}

Repeat::~Repeat() {
    if (inner_)
        inner_->release();
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

// With times 0 the inner action is left alone here; stop and update then skip it too, as
// completed_ < times_ is false.
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0)
        inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round update has already stopped the inner action, so it is not stopped
    // again.
    if (completed_ < times_)
        inner_->stop();
    ActionInterval::stop();
}

// Finishes as many rounds as the time covers. An inner action of 1 s repeated 3 times is at 1.5 s
// for t = 0.5: round 0 is finished, the inner action is restarted, and round 1 gets (1.5 - 1) / 1
// = 0.5.
void Repeat::update(float t) {
    Node* target = target_;
    if (!target)
        return;
    const float d = countedDuration(inner_);
    const float time = t * duration_;
    while (completed_ < times_) {
        const float begin = static_cast<float>(completed_) * d;
        // With no inner duration all remaining rounds run in this one update: a CallFunc repeated
        // 5 times is called 5 times in a row. The test also guards the division below.
        const bool finishes = t >= 1 || d <= 0 || time + TIME_EPSILON >= begin + d;
        if (!finishes) {
            inner_->update(clamp01((time - begin) / d));
            return;
        }
        ++completed_;
        inner_->update(1);
        if (target_ != target)
            return;  // stopped from inside
        inner_->stop();
        // Starting again makes the inner action read the node afresh, so a repeated MoveBy goes on
        // from where the last round ended.
        if (completed_ < times_)
            inner_->startWithTarget(target);
    }
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        log("RepeatForever: no action to repeat");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->inner_ = action;
    return autoreleased(repeat);
}

RepeatForever::~RepeatForever() {
    if (inner_)
        inner_->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    // This class derives from Action directly and keeps no elapsed time or duration of its own;
    // timing is left to the inner action.
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    if (!target)
        return;
    inner_->step(dt);
    // Either the step stopped this action from inside, or the round is still going on. An inner
    // EveryFrame is never done, so it is not restarted.
    if (target_ != target || !inner_->isDone())
        return;
    // Restart at once, carrying the time past the end into the next round, so rounds follow each
    // other without a gap; a round of no duration waits for the next frame instead of running
    // again now.
    const float d = inner_->getDuration();
    // Read before the restart, which sets the elapsed time back to 0. An action of 1 s at 1.25 s
    // leaves 0.25; the lower bound covers a round that ended within the tolerance, a hair before
    // its duration.
    const float over = std::max(0.0f, inner_->getElapsed() - d);
    inner_->stop();
    inner_->startWithTarget(target);
    if (d > 0) {
        // The first step after a start ignores its time, so this one uses it up and the next can
        // count the carried time.
        inner_->step(0);
        if (target_ != target)
            return;
        // The remainder keeps the phase but drops whole rounds: 2.25 s over with a duration of 1 s
        // continues at 0.25 s.
        inner_->step(std::fmod(over, d));
    }
}

// ---- EveryFrame ----

EveryFrame* EveryFrame::create(const std::function<void()>& function) {
    auto* action = new EveryFrame();
    action->initWithDuration(0);
    action->function_ = function;
    return autoreleased(action);
}

EveryFrame* EveryFrame::clone() const {
    return create(function_);
}

EveryFrame* EveryFrame::reverse() const {
    return clone();
}

// Bypasses the timing of the base: frame time is ignored and each step makes one call.
void EveryFrame::step(float) {
    firstTick_ = false;
    update(1);
}

void EveryFrame::update(float) {
    // A copy is called, as the function may stop the action that holds it. No target is needed.
    if (auto function = function_)
        function();
}

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration) {
    return withDuration(new DelayTime(), duration);
}

DelayTime* DelayTime::clone() const {
    return create(duration_);
}

DelayTime* DelayTime::reverse() const {
    return clone();
}

// ---- MoveTo, MoveBy ----
// Moves add to the node's position frame by frame, so that moves running side by side (and
// position changes made meanwhile) combine instead of overwriting each other.

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = withDuration(new MoveTo(), duration);
    if (!action)
        return nullptr;
    action->end_ = position;
    return action;
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    // The Vec2 overload checks the duration and sets x and y; without the flag set below, z would
    // be ignored.
    MoveTo* action = create(duration, Vec2(position.x, position.y));
    if (!action)
        return nullptr;
    action->movesDepth_ = true;
    action->endZ_ = position.z;
    return action;
}

MoveTo* MoveTo::clone() const {
    // The overload has to match, or the copy of a 3D move would lose its depth.
    return movesDepth_ ? create(duration_, Vec3(end_.x, end_.y, endZ_)) : create(duration_, end_);
}

MoveTo* MoveTo::reverse() const {
    log("MoveTo: has no reverse");
    return nullptr;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
    // The distance is fixed here, from where the node is at the start. Depth is measured in either
    // case but used only when movesDepth_ is set.
    delta_ = end_ - start_;
    startZ_ = previousZ_ = target->getPositionZ();
    deltaZ_ = endZ_ - startZ_;
}

void MoveTo::update(float t) {
    if (!target_)
        return;
    // Whatever moved the node since the last update shifts the start by the same amount. Moving
    // from 0 to 10, t = 0.5 puts the node at 5; if something else pushes it to 8, the start
    // becomes 3 and the move ends at 13.
    start_ = start_ + (target_->getPosition() - previous_);
    Vec2 position = start_ + delta_ * t;
    target_->setPosition(position);
    previous_ = position;
    if (movesDepth_) {
        // The same correction for depth; it needs the old previousZ_, so that is overwritten
        // afterwards.
        startZ_ += target_->getPositionZ() - previousZ_;
        previousZ_ = startZ_ + deltaZ_ * t;
        target_->setPositionZ(previousZ_);
    }
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = withDuration(new MoveBy(), duration);
    if (!action)
        return nullptr;
    action->delta_ = delta;
    return action;
}

MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}

MoveBy* MoveBy::reverse() const {
    return create(duration_, Vec2(-delta_.x, -delta_.y));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    // Set to the current position so that the first update sees no outside movement.
    previous_ = start_;
}

void MoveBy::update(float t) {
    if (!target_)
        return;
    // Keeps what else moved the node since the last frame.
    start_ = start_ + (target_->getPosition() - previous_);
    // Two moves by 10 and 4 in one Spawn end 14 further on: the second takes the first one's 10 as
    // outside movement and adds its own 4.
    Vec2 position = start_ + delta_ * t;
    target_->setPosition(position);
    previous_ = position;
}

// ---- RotateBy ----

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* action = withDuration(new RotateBy(), duration);
    if (!action)
        return nullptr;
    action->delta_ = deltaAngle;
    return action;
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngles) {
    RotateBy* action = create(duration, deltaAngles.z);
    if (action) {
        action->is3D_ = true;
        action->delta3D_ = deltaAngles;
    }
    return action;
}

RotateBy* RotateBy::clone() const {
    return is3D_ ? create(duration_, delta3D_) : create(duration_, delta_);
}

RotateBy* RotateBy::reverse() const {
    // Reverses the angles, keeping the form (2D or 3D) it was created with.
    return is3D_ ? create(duration_, delta3D_ * -1) : create(duration_, -delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    start3D_ = target->getRotation3D();
}

// Writes the start angle plus a share of the turn, so rotation changed by others meanwhile is
// overwritten, unlike position in the moves.
void RotateBy::update(float t) {
    if (!target_)
        return;
    if (is3D_)
        target_->setRotation3D(start3D_ + delta3D_ * t);
    else
        target_->setRotation(start_ + delta_ * t);
}

// ---- ScaleTo ----

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = withDuration(new ScaleTo(), duration);
    if (!action)
        return nullptr;
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return action;
}

ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

ScaleTo* ScaleTo::reverse() const {
    log("ScaleTo: has no reverse");
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_)
        return;
    // Each axis runs from its own start value: from 1 to 3, t = 0.25 gives 1.5. Scale changes made
    // meanwhile are overwritten.
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

// ---- FadeTo, FadeIn, FadeOut ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = withDuration(new FadeTo(), duration);
    if (!action)
        return nullptr;
    action->to_ = opacity;
    return action;
}

FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}

FadeTo* FadeTo::reverse() const {
    log("FadeTo: has no reverse");
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the opacity the node has now, so a half-faded node does not jump.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_)
        target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
    auto* action = withDuration(new FadeIn(), duration);
    if (!action)
        return nullptr;
    action->to_ = 255;
    return action;
}

FadeIn* FadeIn::clone() const {
    return create(duration_);
}

FadeTo* FadeIn::reverse() const {
    // Goes to 0, not back to the earlier opacity: after a FadeIn from 100, the reverse ends at 0.
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* action = withDuration(new FadeOut(), duration);
    if (!action)
        return nullptr;
    action->to_ = 0;
    return action;
}

FadeOut* FadeOut::clone() const {
    return create(duration_);
}

FadeTo* FadeOut::reverse() const {
    // Likewise ends at 255, whatever the opacity was before the fade out.
    return FadeIn::create(duration_);
}

// ---- TintTo ----

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = withDuration(new TintTo(), duration);
    if (!action)
        return nullptr;
    action->to_ = Color3B(red, green, blue);
    return action;
}

TintTo* TintTo::clone() const {
    return create(duration_, to_.r, to_.g, to_.b);
}

TintTo* TintTo::reverse() const {
    log("TintTo: has no reverse");
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    // The three channels are blended separately with the same t, each rounded down, and reach to_
    // exactly at t = 1.
    if (target_)
        target_->setColor(
            Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

}  // namespace engine
