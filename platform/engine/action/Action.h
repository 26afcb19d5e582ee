#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The action manager starts it on its node
// (startWithTarget), steps it once per frame with the frame time until isDone, then stops it.
// Actions are handed out autoreleased; a node runs its own copy (clone) when several nodes share
// a description. GUI thread only.
class Action : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    // A fresh copy in its initial state; autoreleased.
    virtual Action* clone() const = 0;
    // The opposite motion, autoreleased; null (with a log line) for kinds that have none.
    virtual Action* reverse() const = 0;

    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed; forgets the target.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // One frame of dt seconds.
    virtual void step(float dt);
    // Progress t from 0 to 1.
    virtual void update(float t);

    // The node the action is running on; null before start and after stop.
    Node* getTarget() const { return target_; }
    // The node it was last started on (kept after stop).
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;

  private:
    int tag_ = INVALID_TAG;
};

// An action with a known duration in seconds.
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

  protected:
    FiniteTimeAction() = default;

    float duration_ = 0;
};

}  // namespace engine
