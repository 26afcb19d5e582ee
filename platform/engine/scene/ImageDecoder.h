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

// What the first bytes of an image file declare, read without decoding it.
struct ImageHeader {
    enum class Format { PNG, JPEG };
    Format format = Format::PNG;
    int width = 0;
    int height = 0;
};

// Turns the bytes of an image file (PNG, JPEG) into pixels. The host installs the real decoder;
// the headless engine has none, so decoding fails until one is set (tests install their own).
// May be called from the sheet loader's thread, so implementations keep no unguarded state.
class ImageDecoder {
  public:
    virtual ~ImageDecoder();
    // False (with the reason in error) when the bytes are not an image it can read.
    virtual bool decode(const unsigned char* data, size_t size, DecodedImage& out, std::string& error) = 0;

    // Pictures come from outside (downloads), so a decoder takes PNG and JPEG only, and only up
    // to this many pixels a side and in all: a tiny file can declare a huge picture.
    static constexpr int MAX_SIDE = 4096;
    static constexpr long long MAX_PIXELS = 4096LL * 4096LL;
    // False (with the reason in error) unless the bytes start as a PNG or JPEG file whose
    // declared size is within the limits above.
    static bool readHeader(const unsigned char* data, size_t size, ImageHeader& header, std::string& error);

    // The installed decoder, or null.
    static ImageDecoder* getCurrent();
    // Not owned; null removes it.
    static void setCurrent(ImageDecoder* decoder);
};

}  // namespace engine
