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

// A layer filled with a linear gradient from a start colour to an end colour along a vector (in
// the layer's own space): with the vector (1, 0) the left edge has the start colour and the right
// edge the end colour. Each end has its own opacity; the node's opacity and colour scale both.
// Corners are coloured so that the gradient reaches full strength at the edges whatever the
// vector's direction ("compressed" interpolation). GUI thread only.
class LayerGradient : public LayerColor {
public:
    // The vector (0, -1): start at the top, end at the bottom.
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color) { start_ = color; }
    const Color3B& getStartColor() const { return start_; }
    void setEndColor(const Color3B& color) { end_ = color; }
    const Color3B& getEndColor() const { return end_; }
    void setStartOpacity(uint8_t opacity) { startOpacity_ = opacity; }
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t opacity) { endOpacity_ = opacity; }
    uint8_t getEndOpacity() const { return endOpacity_; }
    // A zero vector draws nothing.
    void setVector(const Vec2& vector) { vector_ = vector; }
    const Vec2& getVector() const { return vector_; }
    void setCompressedInterpolation(bool compressed) { compressed_ = compressed; }
    bool isCompressedInterpolation() const { return compressed_; }

    // The colours of the corners bottom-left, bottom-right, top-right, top-left.
    void getCornerColors(Color4B out[4]) const;
    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

protected:
    LayerGradient(const Color4B& start, const Color4B& end, const Vec2& vector);

private:
    Color3B start_, end_;
    uint8_t startOpacity_ = 255, endOpacity_ = 255;
    Vec2 vector_;
    bool compressed_ = true;
};

}  // namespace engine
