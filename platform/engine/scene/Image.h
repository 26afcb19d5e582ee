#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// A decoded picture in memory (RGBA, 8 bits a channel, rows top to bottom), made from the bytes
// of an image file through the installed ImageDecoder. Any thread may decode; the image is then
// handed to the GUI thread for a texture.
class Image : public Ref {
  public:
    Image() = default;       // the engine's allocation form: new Image, then initWithImageData
    static Image* create();  // autoreleased

    // False (and the image stays empty) when the bytes cannot be decoded.
    bool initWithImageData(const unsigned char* data, size_t size);
    bool initWithImageData(const std::vector<unsigned char>& data) {
        return initWithImageData(data.data(), data.size());
    }
    // Pixels given directly: width × height × 4 bytes.
    bool initWithRawData(const unsigned char* rgba, size_t size, int width, int height);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getData() const { return rgba_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgba_;
};

}  // namespace engine
