#pragma once

#include <functional>

#include "engine/action/Action.h"

namespace engine {

// An action that does its work at once, on its first step (duration 0).
class ActionInstant : public FiniteTimeAction {
  public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

  protected:
    ActionInstant() = default;

  private:
    bool done_ = false;
};

// Calls a function.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(const std::function<void()>& function);
    CallFunc* clone() const override;
    CallFunc* reverse() const override;  // the same call
    void update(float t) override;
    // Runs the function now. Touches no engine state itself, so a worker thread may call it.
    virtual void execute();

  protected:
    CallFunc() = default;

  private:
    std::function<void()> function_;
};

// Calls a function with the node it runs on (null when executed outside a node).
class CallFuncN : public CallFunc {
  public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    // Worker threads may call this (with no target): it only calls the function.
    void execute() override;

  private:
    CallFuncN() = default;

    std::function<void(Node*)> functionN_;
};

// Removes the node from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;  // none
    void update(float t) override;

  private:
    RemoveSelf() = default;
};

// Hides the node.
class Hide : public ActionInstant {
  public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;  // a Show
    void update(float t) override;

  private:
    Hide() = default;
};

// Shows the node.
class Show : public ActionInstant {
  public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;  // a Hide
    void update(float t) override;

  private:
    Show() = default;
};

}  // namespace engine
