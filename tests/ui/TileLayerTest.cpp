/*
 * Builds a tile layer from two solid frames of different names and checks its size, placing,
 * colour pattern and draw order, then the cases of one frame and of a missing one.
 */
#include "ui/TileLayer.h"

#include "UiFixture.h"

namespace pool {
namespace {

using testing::addFrame;

class TileLayerTest : public testing::UiFixture {};

TEST_F(TileLayerTest, CoversTheDesignWithACheckerboardBehindEverything) {
    addFrame("tile_light.png", 100, 100);
    addFrame("tile_dark.png", 100, 100);
    TileLayer* layer = TileLayer::create("tile_light", "tile_dark");
    ASSERT_NE(layer, nullptr);

    // Tiles of 100 make 14 columns and 9 rows. Centred on the 1280 by 720 design, 1400 by 900
    // reaches 60 past each side and 90 past the top and bottom.
    EXPECT_EQ(layer->getChildrenCount(), 14u * 9u);
    EXPECT_EQ(layer->getContentSize(), engine::Size(1400, 900));
    EXPECT_EQ(layer->getPosition(), engine::Vec2(640, 360));
    EXPECT_EQ(layer->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
    EXPECT_FALSE(layer->isIgnoreAnchorPointForPosition());

    auto* light = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("tile_light.png");
    for (engine::Node* child : layer->getChildren()) {
        auto* tile = dynamic_cast<engine::Sprite*>(child);
        ASSERT_NE(tile, nullptr);
        // The last tile, at (1300, 800), is column 13 and row 8; their sum 21 is odd, so it is
        // dark.
        const int column = static_cast<int>(tile->getPositionX() / 100);
        const int row = static_cast<int>(tile->getPositionY() / 100);
        EXPECT_EQ(tile->getSpriteFrame() == light, (row + column) % 2 == 0);
        EXPECT_FLOAT_EQ(tile->getGlobalZOrder(), TileLayer::TILE_GLOBAL_Z);
    }
    EXPECT_EQ(layer->getChildren().back()->getPosition(), engine::Vec2(1300, 800));

    // One tile serves both squares; a missing tile makes no layer.
    EXPECT_NE(TileLayer::create("tile_light"), nullptr);
    EXPECT_EQ(TileLayer::create("tile_light", "tile_missing"), nullptr);
}

}  // namespace
}  // namespace pool
