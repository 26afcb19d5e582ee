#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Texture2D.h"

namespace engine::test {

// A texture of one colour, w × h pixels.
inline Texture2D* solidTexture(int w, int h, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255,
                               uint8_t a = 255) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    Texture2D* texture = Texture2D::create();
    texture->initWithData(pixels.data(), pixels.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size::ZERO);
    return texture;
}

// Decodes "SOLID w h" into a white image of that size; anything else is refused.
class SolidImageDecoder : public ImageDecoder {
  public:
    bool decode(const unsigned char* data, size_t size, DecodedImage& out, std::string& error) override {
        std::string text(reinterpret_cast<const char*>(data), size);
        int w = 0, h = 0;
        if (std::sscanf(text.c_str(), "SOLID %d %d", &w, &h) != 2 || w <= 0 || h <= 0) {
            error = "not a solid image";
            return false;
        }
        out.width = w;
        out.height = h;
        out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
        return true;
    }
};

}  // namespace engine::test
