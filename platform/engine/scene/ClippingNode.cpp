/*
 * Draws the children of a node through a mask made from a separate stencil node. visit collects
 * the stencil's draw items in a queue of their own, pushes them as a mask, visits the children and
 * pops the mask again. As the stencil is no child, the other methods pass enter, exit and cleanup
 * on to it by hand.
 */
#include "engine/scene/ClippingNode.h"

#include <memory>

#include "engine/render/RenderQueue.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode() {
    if (stencil_) {
        if (stencil_->isRunning())
            stencil_->onExit();
        stencil_->release();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_)
        return;
    // Retained before the old stencil is released, because the new one may be a descendant that
    // only the old one keeps alive.
    if (stencil)
        stencil->retain();
    if (stencil_) {
        if (stencil_->isRunning())
            stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning())
        stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_)
        stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_)
        stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_)
        stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(RenderQueue& queue, const AffineTransform& parentToWorld) {
    if (!isVisible())
        return;
    auto mask = std::make_shared<ClipMask>();
    mask->alphaThreshold = alphaThreshold_;
    mask->inverted = inverted_;
    if (stencil_ && stencil_->isVisible()) {
        // The stencil lives in this node's space; its items are drawn only as the mask.
        RenderQueue stencilQueue;
        AffineTransform nodeToWorld = parentToWorld.concat(getNodeToParentTransform());
        stencil_->visit(stencilQueue, nodeToWorld);
        // Items are copied, since the pointers lead into stencilQueue, which ends with this block.
        for (const DrawItem* item : stencilQueue.drawOrder()) mask->stencil.push_back(*item);
    }
    // Nothing inside an empty mask shows: skip the subtree's items altogether.
    if (mask->stencil.empty() && !inverted_)
        return;
    // Noted before the move below empties mask, so that push and pop stay paired. It is false here
    // only for an inverted node without stencil items, whose children are drawn unmasked.
    bool masking = !mask->stencil.empty();
    if (masking)
        queue.pushMask(std::move(mask));
    Node::visit(queue, parentToWorld);
    if (masking)
        queue.popMask();
}

}  // namespace engine
