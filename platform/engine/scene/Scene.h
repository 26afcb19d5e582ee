#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what the director shows. Content size = the window's design size; anchor ignored.
class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene();
};

}  // namespace engine
