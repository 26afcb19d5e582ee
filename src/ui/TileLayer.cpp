/*
 * Fills the layer once, in init, with one child sprite per grid cell. The first picture is
 * measured and its size sets both the number of cells and their spacing; the second is placed at
 * that same spacing without being measured. When init fails, create releases the half-built layer
 * and answers null.
 */
#include "ui/TileLayer.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace pool {

TileLayer* TileLayer::create(const std::string& tileName) {
    return create(tileName, tileName);
}

TileLayer* TileLayer::create(const std::string& tileName1, const std::string& tileName2) {
    auto* layer = new TileLayer();
    if (!layer->init(tileName1, tileName2)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TileLayer::init(const std::string& tileName1, const std::string& tileName2) {
    const engine::Size design = engine::Director::getInstance()->getWinSize();

    engine::Sprite* measured = engine::Sprite::createWithSpriteFrameName(tileName1 + ".png");
    if (!measured)
        return false;
    const engine::Size tile = measured->getContentSize();
    if (tile.width <= 0 || tile.height <= 0) {
        // An empty picture would need endless tiles.
        engine::log("TileLayer: tile %s has no size", tileName1.c_str());
        return false;
    }
    // The cast cuts off the fraction after 2 is added, so the grid is more than one tile wider
    // than the design: 1280 / 100 + 2 = 14.8 gives 14 columns, 1400 points.
    const int columns = static_cast<int>(design.width / tile.width + 2);
    const int rows = static_cast<int>(design.height / tile.height + 2);

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(
                ((i + j) % 2 == 0 ? tileName1 : tileName2) + ".png");
            // A second picture that cannot be found shows up here at cell (0, 1), when one sprite
            // is already a child.
            if (!sprite)
                return false;
            sprite->setPosition(static_cast<float>(j) * tile.width, static_cast<float>(i) * tile.height);
            sprite->setGlobalZOrder(TILE_GLOBAL_Z);
            addChild(sprite);
        }
    }

    setContentSize(
        engine::Size(static_cast<float>(columns) * tile.width, static_cast<float>(rows) * tile.height));
    // The middle anchor counts for the position only with this off; the surplus then spreads
    // evenly over opposite sides.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    setPosition(design.width / 2, design.height / 2);
    return true;
}

}  // namespace pool
