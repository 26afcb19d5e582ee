/*
 * Steps the actions of many nodes, keeping one element per target in an ordered list for stepping
 * and in a map for lookup by node. Removal has two stages: retire flags an entry and stops its
 * action, then purge takes flagged entries and emptied elements out of both containers. While
 * update runs, purge does nothing, so flagged entries linger until it ends, and the tag lookups
 * and counts skip them. Action callbacks can re-enter the manager, so update and the bulk removals
 * loop over copies.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>
#include <unordered_map>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
// Shared between an element's list and the copies that loops walk, so a removal made meanwhile
// shows in the copy through the flag.
struct Entry {
    RefPtr<Action> action;
    bool removed = false;
};

struct Element {
    // Retains the node, which keeps the raw pointer used as key in byTarget valid while the
    // element is listed.
    RefPtr<Node> target;
    std::vector<std::shared_ptr<Entry>> actions;
    bool paused = false;
};
}  // namespace

struct ActionManager::Impl {
    // Targets in the order their first action arrived, so that frames step them predictably.
    std::vector<std::shared_ptr<Element>> elements;
    std::unordered_map<const Node*, std::shared_ptr<Element>> byTarget;
    // Depth of the update calls under way; a counter rather than a flag, so a nested update cannot
    // let purge run under the outer one.
    int updating = 0;

    std::shared_ptr<Element> find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // Drops removed entries and targets left without actions. What is dropped is released only
    // once the lists are consistent again: a released node may come back here from its destructor.
    void purge() {
        if (updating > 0)
            return;
        std::vector<std::shared_ptr<Element>> dead;
        std::vector<std::shared_ptr<Entry>> deadEntries;
        for (auto& element : elements) {
            // Stable, so the surviving actions keep the order in which they were added and are
            // stepped.
            auto kept = std::stable_partition(element->actions.begin(), element->actions.end(),
                                              [](const auto& e) { return !e->removed; });
            std::move(kept, element->actions.end(), std::back_inserter(deadEntries));
            element->actions.erase(kept, element->actions.end());
        }
        auto kept = std::stable_partition(elements.begin(), elements.end(),
                                          [](const auto& e) { return !e->actions.empty(); });
        for (auto it = kept; it != elements.end(); ++it) {
            // The key comes from the node, which the element still retains here.
            byTarget.erase((*it)->target.get());
            dead.push_back(*it);
        }
        elements.erase(kept, elements.end());
        deadEntries.clear();
        dead.clear();
    }

    // Marks an entry removed and stops its action (once).
    static void retire(Entry& entry) {
        if (entry.removed)
            return;
        // Set before stop, so that a removal requested from inside stop returns early above
        // instead of stopping the action twice.
        entry.removed = true;
        entry.action->stop();
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager: addAction needs an action and a target");
        return;
    }
    std::shared_ptr<Element> element = impl_->find(target);
    if (!element) {
        element = std::make_shared<Element>();
        element->target = RefPtr<Node>(target);
        // The paused argument counts only for a new element; a target already listed keeps its
        // present state.
        element->paused = paused;
        impl_->elements.push_back(element);
        impl_->byTarget[target] = element;
    }
    // Flagged entries do not count as duplicates, so an action removed during an update can be
    // added again before the purge.
    for (const auto& entry : element->actions)
        if (!entry->removed && entry->action.get() == action) {
            log("ActionManager: the action is already running");
            return;
        }
    auto entry = std::make_shared<Entry>();
    entry->action = RefPtr<Action>(action);
    element->actions.push_back(entry);
    // Comes last, so code run by the start already finds the action listed.
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    for (const auto& element : std::vector<std::shared_ptr<Element>>(impl_->elements))
        for (const auto& entry : element->actions)
            if (entry->action.get() == action) {
                Impl::retire(*entry);
                impl_->purge();
                // Leaves at once, since purge may have changed the list this loop walks.
                return;
            }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    // Only the first match in order of adding goes: with two actions tagged 7, the second keeps
    // running.
    if (std::shared_ptr<Element> element = impl_->find(target))
        for (const auto& entry : element->actions)
            if (!entry->removed && entry->action->getTag() == tag) {
                Impl::retire(*entry);
                impl_->purge();
                return;
            }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    std::shared_ptr<Element> element = impl_->find(target);
    if (!element)
        return;
    // A copy: stopping an action may run code that adds or removes actions.
    for (const auto& entry : std::vector<std::shared_ptr<Entry>>(element->actions)) Impl::retire(*entry);
    impl_->purge();
}

void ActionManager::removeAllActions() {
    for (const auto& element : std::vector<std::shared_ptr<Element>>(impl_->elements))
        for (const auto& entry : std::vector<std::shared_ptr<Entry>>(element->actions)) Impl::retire(*entry);
    impl_->purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (std::shared_ptr<Element> element = impl_->find(target))
        for (const auto& entry : element->actions)
            if (!entry->removed && entry->action->getTag() == tag)
                return entry->action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    std::shared_ptr<Element> element = impl_->find(target);
    if (!element)
        return 0;
    return static_cast<size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                             [](const auto& e) { return !e->removed; }));
}

// Elements may hold nothing but flagged entries during an update: three listed targets, one of
// them emptied that way, count as 2.
size_t ActionManager::getNumberOfTargets() const {
    size_t count = 0;
    for (const auto& element : impl_->elements)
        if (std::any_of(element->actions.begin(), element->actions.end(),
                        [](const auto& e) { return !e->removed; }))
            ++count;
    return count;
}

// Has no effect on a target without actions, and nothing is remembered for actions added later.
void ActionManager::pauseTarget(Node* target) {
    if (std::shared_ptr<Element> element = impl_->find(target))
        element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (std::shared_ptr<Element> element = impl_->find(target))
        element->paused = false;
}

void ActionManager::update(float dt) {
    ++impl_->updating;
    // Copies throughout: actions may add and remove anything, including their own node.
    std::vector<std::shared_ptr<Element>> elements = impl_->elements;
    for (const auto& element : elements) {
        if (element->paused)
            continue;
        std::vector<std::shared_ptr<Entry>> entries = element->actions;
        for (const auto& entry : entries) {
            // Checked again for each entry, because an earlier step may have removed this action
            // or paused the target.
            if (entry->removed || element->paused)
                continue;
            Action* action = entry->action.get();
            action->step(dt);
            if (!entry->removed && action->isDone())
                Impl::retire(*entry);
        }
    }
    // Lowered before purge, which would otherwise return at once; after a nested update the count
    // is still above 0 and the outer one cleans up.
    --impl_->updating;
    // Drops this copy's references first, so that emptied elements and their nodes can be released
    // within purge.
    elements.clear();
    impl_->purge();
}

}  // namespace engine
