/*
 * Actions without a duration, built around one call to update. Starting clears the done flag; step
 * sets it and calls update(1), where each kind acts on target_ or calls its function. CallFunc
 * routes update through the virtual execute, so CallFuncN replaces just that part. Containers such
 * as Sequence call update directly: there the flag stays false and the container tracks the end
 * itself.
 */
#include "engine/action/ActionInstant.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Cleared on each start, so the same object can run again after it has finished.
    done_ = false;
}

void ActionInstant::step(float) {
    // Done before the work: the work may stop this action or remove its node.
    done_ = true;
    update(1);
}

// ---- CallFunc ----

CallFunc* CallFunc::create(const std::function<void()>& function) {
    auto* action = new CallFunc();
    action->function_ = function;
    return autoreleased(action);
}

CallFunc* CallFunc::clone() const {
    return CallFunc::create(function_);
}

CallFunc* CallFunc::reverse() const {
    return clone();
}

void CallFunc::update(float) {
    execute();
}

void CallFunc::execute() {
    // A copy: the function may stop the action that holds it.
    if (auto function = function_)
        function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    auto* action = new CallFuncN();
    action->functionN_ = function;
    return autoreleased(action);
}

CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(functionN_);
}

CallFuncN* CallFuncN::reverse() const {
    return clone();
}

void CallFuncN::execute() {
    // As in CallFunc, a copy is called and an empty function is skipped. target_ is null if no
    // start came first.
    if (auto function = functionN_)
        function(target_);
}

// ---- RemoveSelf, Hide, Show ----

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}

RemoveSelf* RemoveSelf::clone() const {
    return create();
}

RemoveSelf* RemoveSelf::reverse() const {
    log("RemoveSelf: has no reverse");
    return nullptr;
}

void RemoveSelf::update(float) {
    // Does nothing before a start or after a stop, when target_ is null.
    if (Node* node = target_)
        node->removeFromParentAndCleanup(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}

Hide* Hide::clone() const {
    return create();
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

void Hide::update(float) {
    if (target_)
        target_->setVisible(false);
}

Show* Show::create() {
    return autoreleased(new Show());
}

Show* Show::clone() const {
    return create();
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

void Show::update(float) {
    if (target_)
        target_->setVisible(true);
}

}  // namespace engine
