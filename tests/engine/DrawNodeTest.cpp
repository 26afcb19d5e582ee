/*
 * Checks the geometry that drawn shapes and solid colour layers hand to a render queue. Both tests
 * build a node, visit it with the identity transform and read the single queued item, so the
 * node's own position accounts for the whole offset in the expected vertices. The queue is emptied
 * before the cleared node is visited again, so an item left from the first visit cannot be
 * mistaken for new output.
 */
#include "engine/scene/DrawNode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RenderQueue.h"
#include "engine/scene/Layer.h"

namespace engine {
namespace {

TEST(DrawNodeTest, ShapesBecomeTrianglesInWorldCoordinates) {
    DrawNode* node = DrawNode::create();
    node->setPosition(100, 200);
    node->drawSolidCircle(Vec2(10, 0), 25, 0, 360, Color4B(255, 0, 0, 255));
    EXPECT_EQ(node->getTriangles().size(), 360u * 3);
    // Four corners fan into two triangles, taking the total from 360 to 362.
    const Vec2 square[4] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
    node->drawSolidPoly(square, 4, Color4B(0, 0, 255, 255));
    node->drawSolidPoly(square, 2, Color4B::WHITE);  // not a polygon: nothing
    EXPECT_EQ(node->getTriangles().size(), 362u * 3);
    EXPECT_EQ(node->getContentSize(), Size::ZERO);

    node->setOpacity(128);
    RenderQueue queue;
    node->visit(queue, AffineTransform::IDENTITY);
    ASSERT_EQ(queue.items().size(), 1u);
    const DrawItem& item = queue.items()[0];
    EXPECT_EQ(item.texture, nullptr);
    ASSERT_EQ(item.vertices.size(), 362u * 3);
    for (size_t i = 0; i < 360 * 3; ++i) {
        const Vertex& v = item.vertices[i];
        // The circle's local centre (10, 0) plus the position (100, 200) gives (110, 200); the
        // extra 0.001 absorbs float rounding.
        EXPECT_LE(std::hypot(v.x - 110, v.y - 200), 25.001);
        EXPECT_EQ(v.color, Color4B(255, 0, 0, 128));
    }
    EXPECT_EQ(item.vertices.back().x, 100);  // the square's last fan triangle ends at (0, 10)
    EXPECT_EQ(item.vertices.back().y, 210);

    node->clear();
    queue.clear();
    node->visit(queue, AffineTransform::IDENTITY);
    EXPECT_TRUE(queue.items().empty());
}

TEST(DrawNodeTest, ColourLayersAreOneUntexturedQuad) {
    LayerColor* dimmer = LayerColor::create(Color4B(0, 0, 0, 204), 1280, 720);
    dimmer->setPosition(10, 20);
    RenderQueue queue;
    dimmer->visit(queue, AffineTransform::IDENTITY);
    ASSERT_EQ(queue.items().size(), 1u);
    const DrawItem& item = queue.items()[0];
    ASSERT_EQ(item.vertices.size(), 6u);
    EXPECT_EQ(item.vertices[0].x, 10);
    EXPECT_EQ(item.vertices[0].y, 20);
    // Vertex 2 is the corner opposite vertex 0: 10 + 1280 and 20 + 720.
    EXPECT_EQ(item.vertices[2].x, 1290);
    EXPECT_EQ(item.vertices[2].y, 740);
    EXPECT_EQ(item.vertices[0].color, Color4B(0, 0, 0, 204));
}

}  // namespace
}  // namespace engine
