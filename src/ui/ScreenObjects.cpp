/*
 * Keeps a view's nodes findable by name through two maps that must stay in step: one holds a
 * reference to each node, the other plain pointers to the controls among them. Naming a node
 * writes both, and removal by node or by prefix ends in removal by name, which erases from both.
 * Layout files are parsed on first request and then served from memory.
 */
#include "ui/ScreenObjects.h"

#include "core/NodeHelper.h"
#include "core/StringHelper.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/ui/MenuItem.h"
#include "net/platform/PlatformHelper.h"
#include "ui/CursorTextField.h"
#include "ui/ScrollableLayer.h"

namespace pool {

void ScreenObjects::set(const std::string& name, engine::Node* node) {
    if (node)
        node->setName(name);
    objects_[name] = engine::RefPtr<engine::Node>(node);
    // Reusing a name may free its old node in the line above, so the plain pointer must be
    // replaced or erased here. A null node fails each cast and so clears the control.
    if (dynamic_cast<engine::MenuItem*>(node) || dynamic_cast<CursorTextField*>(node) ||
        dynamic_cast<ScrollableLayer*>(node))
        controls_[name] = node;
    else
        controls_.erase(name);
}

engine::Node* ScreenObjects::get(const std::string& name) const {
    auto found = objects_.find(name);
    return found == objects_.end() ? nullptr : found->second.get();
}

void ScreenObjects::remove(const std::string& name, engine::Node* layer) {
    auto found = objects_.find(name);
    if (found == objects_.end() || !found->second)
        return;
    engine::Node* node = found->second.get();
    if (layer && !isAncestor(node, layer))
        return;
    node->removeFromParent();
    controls_.erase(name);
    objects_.erase(found);
}

void ScreenObjects::remove(engine::Node* node, engine::Node* layer) {
    for (const auto& [name, object] : objects_) {
        if (object.get() == node) {
            // Copied, because the entry that owns this string is erased inside the call.
            std::string key = name;
            remove(key, layer);
            return;
        }
    }
}

void ScreenObjects::removeWithPrefix(const std::string& prefix, engine::Node* layer) {
    // Collected first: erasing entries while walking the map would invalidate the loop's iterator.
    std::vector<std::string> names;
    for (const auto& [name, node] : objects_)
        if (startsWith(name, prefix))
            names.push_back(name);
    for (const std::string& name : names)
        remove(name, layer);
}

std::vector<std::string> ScreenObjects::getNames() const {
    std::vector<std::string> names;
    for (const auto& [name, node] : objects_)
        names.push_back(name);
    return names;
}

const engine::ValueMap& ScreenObjects::getLayout(const std::string& layoutName) {
    auto found = layouts_.find(layoutName);
    if (found != layouts_.end())
        return found->second;
    // Map entries do not move, so the returned reference stays valid as later layouts are added.
    return layouts_
        .emplace(layoutName,
                 engine::FileUtils::getInstance()->getValueMapFromFile(getGameDataPath(layoutName + ".plist")))
        .first->second;
}

int ScreenObjects::getZOrderOffset(const std::string& imageName) const {
    auto found = zOrderOffsets_.find(imageName);
    return found == zOrderOffsets_.end() ? 0 : found->second;
}

}  // namespace pool
