#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

// Pixels that sprites draw from. The stand-in keeps them in memory as RGBA (8 bits a channel,
// rows top to bottom); the renderer uploads them on first use, keyed by the texture's id (unique
// for the process, bumped with every new content). GUI thread only.
class Texture2D : public Ref {
  public:
    enum class PixelFormat { RGBA8888, RGB888, A8 };

    Texture2D();
    static Texture2D* create();  // autoreleased, empty

    bool initWithImage(const Image* image);
    // data holds pixelsWide × pixelsHigh pixels in the format (RGB888: opaque; A8: white with
    // that alpha). contentSize is the size in points (the pixel size when zero).
    bool initWithData(const void* data, size_t dataLength, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return contentSize_; }
    const std::vector<uint8_t>& getPixels() const { return rgba_; }
    unsigned long long getId() const { return id_; }
    bool hasPixels() const { return width_ > 0 && height_ > 0; }

  private:
    void assignNewId();

    int width_ = 0;
    int height_ = 0;
    Size contentSize_;
    std::vector<uint8_t> rgba_;
    unsigned long long id_ = 0;
};

}  // namespace engine
