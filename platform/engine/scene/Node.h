#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class RenderQueue;

// A node of the scene tree. Children are ordered by ascending local z, ties in order of arrival.
// Transforms are computed lazily. Timers and scene-graph listeners of a node are paused while the
// node is not running (not in the running scene). GUI thread only.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();  // autoreleased
    ~Node() override;

    // Tree.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // cleanup = stop the child's timers, actions and listeners (recursively).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In child order (sorted on access).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    // Identity.
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // Order.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setGlobalZOrder(float z) { globalZOrder_ = z; }
    float getGlobalZOrder() const { return globalZOrder_; }
    unsigned long long getOrderOfArrival() const { return orderOfArrival_; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    void setPositionZ(float z);
    float getPositionZ() const { return positionZ_; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    // Layers, scenes and menus ignore their anchor for positioning: their position is their
    // lower-left corner.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise positive, never reduced.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // Degrees about x and y (right-handed, used by 3D nodes) and z (the 2D rotation, clockwise).
    virtual void setRotation3D(const Vec3& degrees);
    Vec3 getRotation3D() const { return Vec3(rotationX_, rotationY_, rotation_); }
    // A transform applied to the node's own points before its position, rotation and scale. A 2D
    // node takes its part in the plane (Mat4::toAffine); a 3D sprite turns its mesh by all of it.
    void setAdditionalTransform(const Mat4& transform);
    const Mat4& getAdditionalTransform() const { return additionalTransform_; }
    bool hasAdditionalTransform() const { return hasAdditionalTransform_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }

    // The content rectangle (0,0,w,h) through the node-to-parent transform, axis-aligned, in the
    // parent's space; children are not included.
    Rect getBoundingBox() const;
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // Life cycle: onEnter when the node joins the running scene, onExit when it leaves.
    virtual void onEnter();
    virtual void onExit();
    // Stops timers, actions and listeners of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    virtual void update(float dt);

    // Timers of this node (target = this), paused while the node is not running.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pauses and resumes this node's timers, actions and listeners.
    void pause();
    void resume();

    // Actions of this node, run by the director's action manager; paused while the node is not
    // running. runAction starts the action at once and returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Drawing: visit sorts children and emits draw items; negative-z children come before the
    // node's own draw, the rest after.
    virtual void visit(RenderQueue& queue, const AffineTransform& parentToWorld);
    virtual void draw(RenderQueue& queue, const AffineTransform& nodeToWorld);

protected:
    Node();
    void markTransformDirty() { transformDirty_ = true; }
    // True for nodes that apply the additional transform to their 3D model themselves: their 2D
    // transform leaves it out.
    virtual bool appliesAdditionalTransformInModelSpace() const { return false; }
    void sortAllChildren() const;

private:
    // False (and nothing changes) when the child already has a parent.
    bool insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    // The children in child order, each retained for a walk whose hooks may change the tree.
    std::vector<RefPtr<Node>> retainedChildren() const;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool reorderDirty_ = false;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    int localZOrder_ = 0;
    float globalZOrder_ = 0;
    unsigned long long orderOfArrival_ = 0;
    Vec2 position_;
    float positionZ_ = 0;
    Vec2 anchorPoint_;
    Size contentSize_;
    bool ignoreAnchorPointForPosition_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float rotationX_ = 0, rotationY_ = 0;
    Mat4 additionalTransform_;
    bool hasAdditionalTransform_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool running_ = false;
    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;
};

}  // namespace engine
