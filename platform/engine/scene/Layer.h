#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A grouping node the size of the window (design size at creation), positioned by its lower-left
// corner (anchor ignored).
class Layer : public Node {
public:
    static Layer* create();

protected:
    Layer();
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor(const Color4B& color, float width, float height);
};

}  // namespace engine
