#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace pool {

// Covers the design area with a checkerboard of two tile pictures, drawn behind everything (the
// pool table's floor). Owned by its parent like any node; GUI thread.
class TileLayer : public engine::Layer {
  public:
    static constexpr float TILE_GLOBAL_Z = -200;

    // Frame names without ".png". Autoreleased; null when a tile frame does not exist.
    static TileLayer* create(const std::string& tileName);
    static TileLayer* create(const std::string& tileName1, const std::string& tileName2);
    bool init(const std::string& tileName1, const std::string& tileName2);

  protected:
    TileLayer() = default;
};

}  // namespace pool
