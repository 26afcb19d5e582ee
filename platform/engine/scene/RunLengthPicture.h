#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

// A picture's RGBA pixels kept compressed, row by row as runs of equal pixels, so that any
// rectangle of it can be cut out again quickly: a sheet of flat colours takes a small fraction of
// its size, and the renderer uploads only the parts of it that are drawn.
class RunLengthPicture {
  public:
    struct Run {
        uint32_t pixel;  // the RGBA bytes as they lie in memory
        uint32_t length;
    };

    static RunLengthPicture encode(const std::vector<uint8_t>& rgba, int width, int height);

    bool empty() const { return rows_.empty(); }
    int getWidth() const { return width_; }
    int getHeight() const { return static_cast<int>(rows_.size()); }
    // The memory the runs take.
    size_t bytes() const { return runs_.size() * sizeof(Run) + rows_.size() * sizeof(size_t); }
    // The rectangle's pixels (RGBA, rows top to bottom); the rectangle must lie inside.
    std::vector<uint8_t> cut(int x, int y, int w, int h) const;
    // Calls visit(y, x, run) for each run, row by row.
    template <typename Visit>
    void forEachRun(Visit visit) const {
        for (size_t y = 0; y < rows_.size(); ++y) {
            const size_t end = y + 1 < rows_.size() ? rows_[y + 1] : runs_.size();
            int x = 0;
            for (size_t run = rows_[y]; run < end; ++run) {
                visit(static_cast<int>(y), x, runs_[run]);
                x += static_cast<int>(runs_[run].length);
            }
        }
    }
    static uint8_t alphaOf(const Run& run) {
        uint8_t bytes[4];
        std::memcpy(bytes, &run.pixel, 4);
        return bytes[3];
    }

  private:
    int width_ = 0;
    std::vector<Run> runs_;
    std::vector<size_t> rows_;  // where each row's runs start
};

}  // namespace engine
