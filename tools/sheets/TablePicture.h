#pragma once

#include <cstdint>
#include <vector>

namespace sheets {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The table seen from above, drawn from the reference table's own numbers so that the cloth,
// the cushions' noses and the pocket holes lie where the physics has them: the rails fill the
// table's extent, a border of BORDER pixels around it holds the table's shadow on the floor, and
// one table unit is (height - 2 * BORDER) / table_size_1 pixels. Pocket holes are transparent
// (the pocket pictures show through from below). Rows run top to bottom.
constexpr int BORDER = 27;
std::vector<Rgba> drawTablePicture(int width, int height, Rgba cloth, Rgba rail, double border = BORDER);

}  // namespace sheets
