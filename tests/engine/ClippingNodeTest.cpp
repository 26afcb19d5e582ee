/*
 * Checks how a clipping node passes its stencil on to what its children draw. Small trees are
 * visited without a window, and the resulting render queue is read: each draw item lists the masks
 * it lies under, from the outermost to the innermost. The last test runs a real scene instead, to
 * show that the stencil enters, runs its actions and leaves together with its clipping node.
 */
#include "engine/scene/ClippingNode.h"

#include <gtest/gtest.h>

#include "TestTextures.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// The circle is centred on the node's origin. With 36 segments two corners lie exactly at the left
// and right ends, so its width is exactly twice the radius.
DrawNode* disc(float radius) {
    DrawNode* node = DrawNode::create();
    node->drawSolidCircle(Vec2::ZERO, radius, 0, 36, Color4B::WHITE);
    return node;
}

Sprite* picture() {
    return Sprite::createWithTexture(test::solidTexture(10, 10));
}

// Starts from the identity transform, so the coordinates in the queue are those of the visited
// node's parent space.
RenderQueue visit(Node* node) {
    RenderQueue queue;
    node->visit(queue, AffineTransform::IDENTITY);
    return queue;
}

TEST(ClippingNodeTest, ChildrenCarryTheMaskAndTheStencilIsNotDrawn) {
    ClippingNode* clip = ClippingNode::create(disc(20));
    clip->setPosition(100, 50);
    clip->setAlphaThreshold(0.01f);
    clip->addChild(picture());
    Node* root = Node::create();
    root->addChild(clip);
    root->addChild(picture());  // a sibling stays unmasked

    RenderQueue queue = visit(root);
    // Two pictures and no third item: the stencil goes into the mask and is not drawn by itself.
    // The count is fatal because the items are indexed below.
    ASSERT_EQ(queue.items().size(), 2u);
    const DrawItem& inside = queue.items()[0];
    ASSERT_EQ(inside.masks.size(), 1u);
    EXPECT_FLOAT_EQ(inside.masks[0]->alphaThreshold, 0.01f);
    EXPECT_FALSE(inside.masks[0]->inverted);
    ASSERT_EQ(inside.masks[0]->stencil.size(), 1u);
    // The stencil is placed in the clipping node's space: its centre at the node's position.
    float minX = 1e9f, maxX = -1e9f;
    for (const Vertex& v : inside.masks[0]->stencil[0].vertices)
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    // A radius of 20 around x = 100 spans 80 to 120, so the middle is 100 and the width 40.
    EXPECT_NEAR((minX + maxX) / 2, 100, 1e-3);
    EXPECT_NEAR(maxX - minX, 40, 1e-3);
    EXPECT_TRUE(queue.items()[1].masks.empty());
}

TEST(ClippingNodeTest, EmptyOrMissingStencils) {
    struct Case {
        const char* name;
        Node* stencil;
        bool inverted;
        size_t items;
    };
    DrawNode* hidden = disc(5);
    hidden->setVisible(false);
    // A stencil that covers nothing lets nothing through, so the picture is dropped from the
    // queue. Inverted, the same stencil hides nothing, so the picture stays and carries no mask at
    // all.
    const Case cases[] = {
        {"no stencil", nullptr, false, 0},
        {"empty stencil", DrawNode::create(), false, 0},
        {"invisible stencil", hidden, false, 0},
        {"inverted, no stencil", nullptr, true, 1},
        {"inverted, empty stencil", DrawNode::create(), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClippingNode* clip = ClippingNode::create(c.stencil);
        clip->setInverted(c.inverted);
        clip->addChild(picture());
        RenderQueue queue = visit(clip);
        ASSERT_EQ(queue.items().size(), c.items);
        if (c.items) {
            EXPECT_TRUE(queue.items()[0].masks.empty()) << "an empty inverted mask hides nothing";
        }
    }
}

TEST(ClippingNodeTest, NestedMasksIntersect) {
    ClippingNode* outer = ClippingNode::create(disc(30));
    ClippingNode* ball = ClippingNode::create(disc(10));
    ball->setInverted(true);
    ClippingNode* quad = ClippingNode::create(disc(50));
    outer->addChild(ball);
    ball->addChild(quad);
    quad->addChild(picture());
    RenderQueue queue = visit(outer);
    ASSERT_EQ(queue.items().size(), 1u);
    // The picture shows where all three agree: inside the disc of 30, outside the one of 10 and
    // inside the one of 50. The inverted flags also pin the order, outermost first.
    ASSERT_EQ(queue.items()[0].masks.size(), 3u);
    EXPECT_FALSE(queue.items()[0].masks[0]->inverted);
    EXPECT_TRUE(queue.items()[0].masks[1]->inverted);
    // Each clipping node takes its mask off again after its children; one left behind would clip
    // whatever is visited next.
    EXPECT_FALSE(queue.isMasking());
}

TEST(ClippingNodeTest, StencilRunsWithTheNode) {
    Sprite* stencil = picture();
    ClippingNode* clip = ClippingNode::create(stencil);
    // Started before the clipping node is in a scene, so the action waits until the stencil begins
    // to run with it.
    stencil->runAction(MoveBy::create(1, Vec2(10, 0)));
    Scene* scene = Scene::create();
    scene->addChild(clip);
    Director::getInstance()->runWithScene(scene);
    EXPECT_TRUE(stencil->isRunning());
    Director::getInstance()->stepFrame(0);  // an action's first step is its start
    // Half of the one-second move by 10 puts the stencil at 5.
    Director::getInstance()->stepFrame(0.5f);
    EXPECT_NEAR(stencil->getPositionX(), 5, 1e-3);

    stencil->retain();  // the clipping node goes with its removal
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(stencil->getNumberOfRunningActions(), 0u) << "clean-up reaches the stencil";
    stencil->release();
}

}  // namespace
}  // namespace engine
