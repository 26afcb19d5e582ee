#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pixels of a decoded image: rows top to bottom, 4 bytes per pixel (r, g, b, a), straight alpha.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Turns the bytes of an image file (PNG, JPEG) into pixels. The host installs the real decoder;
// the headless engine has none, so decoding fails until one is set (tests install their own).
// May be called from the sheet loader's thread, so implementations keep no unguarded state.
class ImageDecoder {
  public:
    virtual ~ImageDecoder();
    // False (with the reason in error) when the bytes are not an image it can read.
    virtual bool decode(const unsigned char* data, size_t size, DecodedImage& out, std::string& error) = 0;

    // The installed decoder, or null.
    static ImageDecoder* getCurrent();
    // Not owned; null removes it.
    static void setCurrent(ImageDecoder* decoder);
};

}  // namespace engine
