#include <gtest/gtest.h>

#include "engine/render/RenderQueue.h"
#include "engine/scene/Layer.h"

namespace engine {
namespace {

struct Corners {
    Color4B bl, br, tr, tl;
};

Corners cornersOf(const LayerGradient* layer) {
    Color4B c[4];
    layer->getCornerColors(c);
    return {c[0], c[1], c[2], c[3]};
}

TEST(LayerGradientTest, TheVectorDecidesWhichEdgesCarryTheStartAndTheEndColour) {
    const Color4B start(230, 230, 230, 200), end(230, 230, 230, 50);
    struct Case {
        Vec2 vector;
        Corners want;
    };
    const Color4B s = start, e = end;
    const Case cases[] = {
        {Vec2(1, 0), {s, e, e, s}},   // left to right: a guideline bar fading from its near end
        {Vec2(0, -1), {e, e, s, s}},  // the default: top to bottom
        {Vec2(-3, 0), {e, s, s, e}},  // length does not count
        {Vec2(0, 1), {s, s, e, e}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "vector (" << c.vector.x << "," << c.vector.y << ")");
        LayerGradient* layer = LayerGradient::create(start, end, c.vector);
        const Corners got = cornersOf(layer);
        EXPECT_EQ(got.bl, c.want.bl);
        EXPECT_EQ(got.br, c.want.br);
        EXPECT_EQ(got.tr, c.want.tr);
        EXPECT_EQ(got.tl, c.want.tl);
    }
    EXPECT_EQ(cornersOf(LayerGradient::create(start, end)).tl, start);

    // A diagonal reaches both colours in full at the far corners and mixes the others evenly.
    const Corners diagonal = cornersOf(LayerGradient::create(Color4B(0, 0, 0, 255), Color4B(200, 100, 0, 255),
                                                             Vec2(1, 1)));
    EXPECT_EQ(diagonal.bl, Color4B(0, 0, 0, 255));
    EXPECT_EQ(diagonal.tr, Color4B(200, 100, 0, 255));
    EXPECT_EQ(diagonal.br, Color4B(100, 50, 0, 255));
    EXPECT_EQ(diagonal.tl, Color4B(100, 50, 0, 255));
}

TEST(LayerGradientTest, RecolouredAtRunTimeAndScaledByTheNodesOpacity) {
    LayerGradient* bar = LayerGradient::create(Color4B(230, 230, 230, 200), Color4B(230, 230, 230, 50), Vec2(1, 0));
    // A wrong ball: red, fading out completely.
    bar->setStartColor(Color3B(255, 0, 0));
    bar->setEndColor(Color3B(255, 0, 0));
    bar->setEndOpacity(0);
    Corners c = cornersOf(bar);
    EXPECT_EQ(c.bl, Color4B(255, 0, 0, 200));
    EXPECT_EQ(c.tr, Color4B(255, 0, 0, 0));
    bar->setOpacity(128);
    EXPECT_EQ(cornersOf(bar).tl.a, 100);
    // No direction, nothing to see.
    bar->setVector(Vec2::ZERO);
    EXPECT_EQ(cornersOf(bar).bl.a, 0);
}

TEST(LayerGradientTest, ABarIsPlacedByItsNearEndAndDrawnAsOneColouredQuad) {
    LayerGradient* bar = LayerGradient::create(Color4B(230, 230, 230, 200), Color4B(230, 230, 230, 50), Vec2(1, 0));
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint(Vec2(0, 0.5f));
    bar->setContentSize(Size(300, 10));
    bar->setPosition(100, 200);
    bar->setRotation(-90);  // pointing up
    RenderQueue queue;
    bar->visit(queue, AffineTransform::IDENTITY);
    ASSERT_EQ(queue.items().size(), 1u);
    const DrawItem& item = queue.items()[0];
    EXPECT_EQ(item.texture, nullptr);
    ASSERT_EQ(item.vertices.size(), 6u);
    // Corners bottom-left, bottom-right, top-right of the quad's first triangle: the near end at
    // the position, the far end 300 above it.
    EXPECT_NEAR(item.vertices[0].x, 105, 1e-3);
    EXPECT_NEAR(item.vertices[0].y, 200, 1e-3);
    EXPECT_EQ(item.vertices[0].color.a, 200);
    EXPECT_NEAR(item.vertices[1].y, 500, 1e-3);
    EXPECT_EQ(item.vertices[1].color.a, 50);
}

}  // namespace
}  // namespace engine
