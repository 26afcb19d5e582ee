#pragma once

#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

// Runs the actions of every node: the director's scheduler calls update once per frame before the
// other timers. A node with actions is retained until they end or are removed. Actions of a node
// that is not running wait (paused). Adding and removing during update is allowed: a removed
// action is not stepped again, an added one starts stepping on the next update. GUI thread only.
class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target at once (startWithTarget) and retains both.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfTargets() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
