#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Shows its children only where its stencil node covers (or, inverted, where it does not). The
// stencil is not a child: it lives in the clipping node's own space, runs with it (enter, exit,
// actions) and is never drawn itself. Pixels of a textured stencil count when their alpha is
// above the alpha threshold; a threshold of 1 counts the whole drawn geometry. Without a stencil
// (or with an invisible one) nothing shows, unless inverted, when everything shows. Clipping
// nodes nest: the masks intersect. Content size is whatever is set. GUI thread only.
class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil);  // retains
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(RenderQueue& queue, const AffineTransform& parentToWorld) override;

  protected:
    ClippingNode() = default;

  private:
    Node* stencil_ = nullptr;
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

}  // namespace engine
