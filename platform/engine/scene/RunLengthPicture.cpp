/*
 * Packs an RGBA buffer into runs of equal pixels and unpacks rectangles from them. A run ends at
 * the latest with its row, and encode notes the index of each row's first run. cut uses that index
 * to go straight to a row and walks its runs only as far as the rectangle's right edge.
 */
#include "engine/scene/RunLengthPicture.h"

#include <algorithm>

namespace engine {

RunLengthPicture RunLengthPicture::encode(const std::vector<uint8_t>& rgba, int width, int height) {
    RunLengthPicture picture;
    // The factors are widened before multiplying, so large dimensions do not overflow int. Bad
    // input gives a picture whose empty() is true.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return picture;
    picture.width_ = width;
    picture.rows_.reserve(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        picture.rows_.push_back(picture.runs_.size());
        const uint8_t* row = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width;) {
            uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
            int end = x + 1;
            while (end < width && std::memcmp(row + static_cast<size_t>(end) * 4, &pixel, 4) == 0) ++end;
            picture.runs_.push_back(Run{pixel, static_cast<uint32_t>(end - x)});
            x = end;
        }
    }
    picture.runs_.shrink_to_fit();
    return picture;
}

std::vector<uint8_t> RunLengthPicture::cut(int x0, int y0, int w, int h) const {
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const int x1 = x0 + w;
    for (int row = 0; row < h; ++row) {
        const size_t y = static_cast<size_t>(y0 + row);
        const size_t end = y + 1 < rows_.size() ? rows_[y + 1] : runs_.size();
        uint8_t* target = out.data() + static_cast<size_t>(row) * static_cast<size_t>(w) * 4;
        int x = 0;  // the first pixel of the current run
        for (size_t run = rows_[y]; run < end && x < x1; ++run) {
            const int runEnd = x + static_cast<int>(runs_[run].length);
            // With x0 = 4 and x1 = 10, a run covering 2 up to 7 fills target pixels 0 to 2; a run
            // wholly left of x0 copies nothing.
            for (int at = std::max(x, x0); at < std::min(runEnd, x1); ++at)
                std::memcpy(target + static_cast<size_t>(at - x0) * 4, &runs_[run].pixel, 4);
            x = runEnd;
        }
    }
    return out;
}

}  // namespace engine
