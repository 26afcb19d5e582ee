/*
 * Checks how a 9-patch sprite divides its frame into columns and rows and stretches them to the
 * preferred size. patch() makes a sprite whose frame covers a whole solid texture, draw() visits
 * it into a queue, and the distinct vertex coordinates collected in a Grid are compared with the
 * expected edges. The last test fetches the frame by name from the shared frame cache instead.
 */
#include "engine/scene/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "TestTextures.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {
namespace {

// The distinct vertex coordinates of one drawn 9-patch, placed with its lower-left corner at the
// origin: the column and row edges.
struct Grid {
    std::set<float> xs, ys, us;
    size_t vertices = 0;
};

Grid draw(Scale9Sprite* sprite) {
    sprite->setAnchorPoint(Vec2::ZERO);
    RenderQueue queue;
    sprite->visit(queue, AffineTransform::IDENTITY);
    Grid grid;
    // A sprite with nothing to draw emits no item; the empty Grid then reports 0 vertices.
    if (queue.items().empty())
        return grid;
    EXPECT_EQ(queue.items().size(), 1u);
    for (const Vertex& v : queue.items()[0].vertices) {
        grid.xs.insert(v.x);
        grid.ys.insert(v.y);
        grid.us.insert(v.u);
    }
    grid.vertices = queue.items()[0].vertices.size();
    return grid;
}

Scale9Sprite* patch(float w, float h, const Rect& insets = Rect::ZERO) {
    return Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(test::solidTexture(static_cast<int>(w), static_cast<int>(h)),
                                       Rect(0, 0, w, h)),
        insets);
}

TEST(Scale9SpriteTest, CornersKeepTheirSizeAndTheMiddleStretches) {
    struct Case {
        const char* name;
        Size frame;
        Rect insets;
        Size preferred;
        std::set<float> xs, ys;
        size_t quads;
    };
    // The insets give the stretching middle, not the margins: Rect(5,4,30,12) in a 40x20 frame
    // leaves caps of 5 left and right and 4 above and below, so at 200x60 the inner edges lie at
    // 5, 195 and 4, 56. With caps of 12 and a width of 24 the middle column vanishes and two quads
    // remain; a width of 12 halves both caps to 6.
    const std::vector<Case> cases = {
        {"unset insets are thirds",
         Size(30, 30),
         Rect::ZERO,
         Size(100, 50),
         {0, 10, 90, 100},
         {0, 10, 40, 50},
         9},
        {"given insets",
         Size(40, 20),
         Rect(5, 4, 30, 12),
         Size(200, 60),
         {0, 5, 195, 200},
         {0, 4, 56, 60},
         9},
        {"a bar of two caps only (the progress bar's smallest width)",
         Size(40, 20),
         Rect(12, 0, 16, 20),
         Size(24, 20),
         {0, 12, 24},
         {0, 20},
         2},
        {"narrower than both caps: the caps shrink in proportion",
         Size(40, 20),
         Rect(12, 0, 16, 20),
         Size(12, 20),
         {0, 6, 12},
         {0, 20},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale9Sprite* sprite = patch(c.frame.width, c.frame.height, c.insets);
        EXPECT_EQ(sprite->getContentSize(), c.frame);
        sprite->setPreferredSize(c.preferred);
        EXPECT_EQ(sprite->getContentSize(), c.preferred);
        EXPECT_EQ(sprite->getOriginalSize(), c.frame);
        Grid grid = draw(sprite);
        EXPECT_EQ(grid.xs, c.xs);
        EXPECT_EQ(grid.ys, c.ys);
        // A quad is two triangles that do not share vertices, hence 6.
        EXPECT_EQ(grid.vertices, c.quads * 6);
    }
}

TEST(Scale9SpriteTest, TextureCoordinatesFollowTheInsets) {
    Scale9Sprite* sprite = patch(30, 30);
    sprite->setPreferredSize(Size(300, 30));
    Grid grid = draw(sprite);
    ASSERT_EQ(grid.us.size(), 4u);
    std::vector<float> us(grid.us.begin(), grid.us.end());
    // Stretching to 300 moves the positions, not the texture edges: 10 of 30 is still a third.
    EXPECT_FLOAT_EQ(us[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(us[2], 2.0f / 3);

    // Without 9-slicing the whole frame stretches over the box.
    sprite->setScale9Enabled(false);
    grid = draw(sprite);
    EXPECT_EQ(grid.xs, (std::set<float>{0, 300}));
    EXPECT_EQ(grid.us, (std::set<float>{0, 1}));
    EXPECT_EQ(grid.vertices, 6u);

    sprite->setPreferredSize(Size(0, 30));  // nothing to draw
    EXPECT_EQ(draw(sprite).vertices, 0u);
}

TEST(Scale9SpriteTest, FromTheFrameCache) {
    // Must come before the frame is added, because the cache is shared and the name is known from
    // then on.
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("pa9_bubble.png"), nullptr);
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(test::solidTexture(60, 30), Rect(0, 0, 60, 30)), "pa9_bubble.png");
    Scale9Sprite* bubble = Scale9Sprite::createWithSpriteFrameName("pa9_bubble.png", Rect(10, 10, 40, 10));
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getCapInsets(), Rect(10, 10, 40, 10));
    EXPECT_EQ(bubble->getPreferredSize(), Size(60, 30));
    EXPECT_EQ(bubble->getAnchorPoint(), Vec2(0.5f, 0.5f));
    bubble->setCapInsets(Rect(50, 0, 40, 30));  // reaches past the frame: cut to it
    // 50 + 40 passes the frame's width of 60, so a width of 10 remains.
    EXPECT_EQ(bubble->getEffectiveCapInsets(), Rect(50, 0, 10, 30));
}

}  // namespace
}  // namespace engine
