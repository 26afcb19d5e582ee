/*
 * Keeps a tree of retained children, turns position, scale, rotation and anchor into a cached
 * affine transform, and emits the tree to a render queue in z order. Adding a child to a running
 * parent calls its onEnter; removal runs onExit, optional cleanup and release, in that order.
 * Geometry and order setters only set dirty flags: the sort runs when the children are next read,
 * the matrix is rebuilt when next asked for. Timers, actions and listeners live in the director's
 * managers, registered under the node's address, and the running flag decides whether new timers
 * and actions begin paused.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/RenderQueue.h"

namespace engine {

namespace {
// Shared by every node, so equal z orders keep the order in which children arrived anywhere.
unsigned long long nextOrderOfArrival = 0;

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}

EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
}  // namespace

Node* Node::create() {
    auto* node = new Node();
    node->autorelease();
    return node;
}

Node::Node() = default;

Node::~Node() {
    for (Node* child : children_) {
        // A child may outlive this node if something else retains it, so its back pointer is
        // cleared before the reference taken in insertChild is given up. No onExit or cleanup is
        // called on the children here.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // Timers and listeners hold this node by address; none may outlive it.
    scheduler()->unscheduleAllForTarget(this);
    dispatcher()->removeEventListenersForTarget(this, false);
}

// ---- Tree ----

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // The tag is written after insertChild returns, so a child joining a running parent still has
    // its earlier tag during onEnter. A refused child keeps its tag.
    if (insertChild(child, localZOrder)) child->tag_ = tag;
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    if (insertChild(child, localZOrder)) child->name_ = name;
}

bool Node::insertChild(Node* child, int z) {
    if (child == this || child->parent_) {
        log("Node: addChild refused a node that already has a parent (or is the parent itself)");
        return false;
    }
    // The raw pointers in children_ own one reference each, taken here and dropped in detachChild
    // or in the destructor.
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++nextOrderOfArrival;
    children_.push_back(child);
    reorderDirty_ = true;
    // Comes last, when parent, order and list entry are in place, because onEnter may read them or
    // change the tree again.
    if (running_) child->onEnter();
    return true;
}

void Node::detachChild(Node* child, bool cleanup) {
    // The child's hooks may remove siblings, or the child itself, from this node.
    RefPtr<Node> keep(child);
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    if (child->parent_ != this) return;  // a hook already took it out
    child->parent_ = nullptr;
    // Looked up only now because the hooks above may have shifted the vector. Erasing keeps the
    // order of the others, so no new sort is needed.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // A child's hooks may remove (and free) siblings, so the walk holds each one and skips those
    // already gone.
    for (const RefPtr<Node>& child : retainedChildren())
        if (child->parent_ == this) detachChild(child.get(), cleanup);
}

// The copy is in sorted order and holds a reference to each child until it is destroyed, so a
// caller need only recheck parent_ to notice a child removed during its walk.
std::vector<RefPtr<Node>> Node::retainedChildren() const {
    const std::vector<Node*>& children = getChildren();
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren())
        if (child->name_ == name) return child;
    return nullptr;
}

// Hands out the live vector, not a copy: adding or removing a child changes what the caller is
// iterating over.
const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() const {
    if (!reorderDirty_) return;
    // std::sort is not stable, so the arrival number breaks ties. As (z, arrival), the children
    // (1, 7), (0, 9), (1, 5) become (0, 9), (1, 5), (1, 7).
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

void Node::setLocalZOrder(int z) {
    // Setting the current value again keeps the arrival number, and so the node's place among its
    // equals.
    if (z == localZOrder_) return;
    localZOrder_ = z;
    if (parent_) {
        // A re-ordered child counts as arriving now among its new equals.
        orderOfArrival_ = ++nextOrderOfArrival;
        parent_->reorderDirty_ = true;
    }
}

// ---- Geometry ----

void Node::setPosition(const Vec2& position) {
    position_ = position;
    markTransformDirty();
}

void Node::setPositionZ(float z) {
    // The 2D matrix does not use z, so the cached transform stays valid.
    positionZ_ = z;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setRotation3D(const Vec3& degrees) {
    rotationX_ = degrees.x;
    rotationY_ = degrees.y;
    // Only the z angle enters the 2D matrix. Going through the virtual setRotation lets an
    // override see it and marks the transform dirty.
    setRotation(degrees.z);
}

void Node::setAdditionalTransform(const Mat4& transform) {
    additionalTransform_ = transform;
    hasAdditionalTransform_ = !transform.isIdentity();
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    // The result refers to the cache itself, so a caller that needs the old matrix after a
    // geometry change must copy it.
    if (!transformDirty_) return transform_;
    // node-to-parent = T(position [+ scaled anchor when the anchor is ignored]) · R · S · T(-anchor).
    // Rotation is clockwise with y up. With the anchor ignored the lower-left corner sits at the
    // position whatever the scale, and rotation still turns about the anchor.
    double radians = static_cast<double>(rotation_) * std::numbers::pi / 180.0;
    float cosR = static_cast<float>(std::cos(radians));
    float sinR = static_cast<float>(std::sin(radians));
    AffineTransform t;
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so the point (1, 0) goes
    // to (0, -1): right turns to down, which is clockwise with y up.
    t.a = cosR * scaleX_;
    t.b = -sinR * scaleX_;
    t.c = sinR * scaleY_;
    t.d = cosR * scaleY_;
    Vec2 anchor = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // With size 100 x 50, anchor (0.5, 0.5), scale 2, no rotation and position (10, 20), the
    // anchor is (50, 25) and x, y become (110, 70). Taking off the scaled anchor (100, 50) below
    // gives tx, ty = (10, 20), the lower-left corner.
    if (ignoreAnchorPointForPosition_) {
        x += anchor.x * scaleX_;
        y += anchor.y * scaleY_;
    }
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    // On the right of concat it acts on the node's points first, before the anchor shift, scale
    // and rotation.
    if (hasAdditionalTransform_ && !appliesAdditionalTransformInModelSpace())
        t = t.concat(additionalTransform_.toAffine());
    transform_ = t;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so the point passes through the nearest parent first and the
    // root last. The product is not cached, so a moved parent need not notify its descendants.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // With size 100 x 50 and anchor (0.5, 0.5), the world point of the lower-left corner gives
    // (-50, -25).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// ---- Life cycle ----

// The walks below hold every child while they run: a child's hook may remove a sibling, which
// then leaves the walk (the removal itself takes a running sibling out of the running scene).

void Node::onEnter() {
    // Children first, as the engine does: a node's own onEnter code finds its subtree running.
    for (const RefPtr<Node>& child : retainedChildren())
        if (child->parent_ == this && !child->running_) child->onEnter();
    resume();
    // Set after the children have entered, so in their onEnter this node's isRunning() is still
    // false.
    running_ = true;
}

void Node::onExit() {
    // The reverse of onEnter: this node stops before its children leave. As running_ is already
    // false during the walk, a child added by a hook is not entered.
    pause();
    running_ = false;
    for (const RefPtr<Node>& child : retainedChildren())
        if (child->parent_ == this && child->running_) child->onExit();
}

// Removes what onExit merely pauses. A node taken out without cleanup gets its timers and actions
// back on the next onEnter; after cleanup they must be set up anew.
void Node::cleanup() {
    actions()->removeAllActionsFromTarget(this);
    scheduler()->unscheduleAllForTarget(this);
    dispatcher()->removeEventListenersForTarget(this, false);
    for (const RefPtr<Node>& child : retainedChildren())
        if (child->parent_ == this) child->cleanup();
}

void Node::update(float) {}

void Node::scheduleUpdate(int priority) {
    // The lambda captures a raw this, which stays valid because the destructor unschedules
    // everything registered for this target. Scheduled before the node runs, the timer begins
    // paused and resume in onEnter starts it.
    scheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    scheduler()->schedule(callback, this, interval, Scheduler::REPEAT_FOREVER, 0, !running_, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    // Interval 0 with no repeats leaves a single call once the delay has passed.
    scheduler()->schedule(callback, this, 0, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::pause() {
    scheduler()->pauseTarget(this);
    actions()->pauseTarget(this);
    dispatcher()->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    scheduler()->resumeTarget(this);
    actions()->resumeTarget(this);
    dispatcher()->resumeEventListenersForTarget(this, false);
}

// ---- Actions ----

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node: runAction without an action");
        return nullptr;
    }
    actions()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actions()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}

// ---- Drawing ----

void Node::visit(RenderQueue& queue, const AffineTransform& parentToWorld) {
    // Returning here hides the whole subtree too, since the children are reached only through this
    // call.
    if (!visible_) return;
    AffineTransform nodeToWorld = parentToWorld.concat(getNodeToParentTransform());
    const std::vector<Node*>& children = getChildren();
    size_t i = 0;
    // Ascending order puts the negative z children at the front. With z values -2, 0 and 3, the
    // child at -2 is visited, then this node draws, then 0 and 3 follow; i carries over, so no
    // child is visited twice.
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i) children[i]->visit(queue, nodeToWorld);
    draw(queue, nodeToWorld);
    for (; i < children.size(); ++i) children[i]->visit(queue, nodeToWorld);
}

void Node::draw(RenderQueue&, const AffineTransform&) {}

}  // namespace engine
