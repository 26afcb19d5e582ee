#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {
class Node;
}  // namespace engine

namespace pool {

// The named objects of one view, as its layout files and its code named them: every object by
// name (held, so that a name outlives a detached node), the controls among them that a player
// works (buttons, text fields, scroll layers), the layout files read, and the z-order offsets per
// image. Owned by its view; GUI thread.
class ScreenObjects {
  public:
    // Names the node; null keeps the name with no object.
    void set(const std::string& name, engine::Node* node);
    engine::Node* get(const std::string& name) const;
    // Detaches and forgets the object; with a layer, only an object under that layer.
    void remove(const std::string& name, engine::Node* layer);
    void remove(engine::Node* node, engine::Node* layer);
    void removeWithPrefix(const std::string& prefix, engine::Node* layer);
    std::vector<std::string> getNames() const;
    // Enabling a view walks these alone, not every row of a long list.
    const std::map<std::string, engine::Node*>& getControls() const { return controls_; }

    // Read once per view and cached; a missing file caches an empty dictionary.
    const engine::ValueMap& getLayout(const std::string& layoutName);

    void setZOrderOffset(const std::string& imageName, int offset) { zOrderOffsets_[imageName] = offset; }
    int getZOrderOffset(const std::string& imageName) const;

  private:
    std::map<std::string, engine::RefPtr<engine::Node>> objects_;
    // Held by objects_.
    std::map<std::string, engine::Node*> controls_;
    std::map<std::string, engine::ValueMap> layouts_;
    std::map<std::string, int> zOrderOffsets_;
};

}  // namespace pool
