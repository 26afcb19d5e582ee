#include "engine/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using engine::DecodedImage;
using engine::SdlImageDecoder;

// A 3x2 picture, opaque red on the left, half-transparent blue at the bottom right, encoded as PNG.
std::vector<unsigned char> smallPng() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    auto* p = static_cast<uint8_t*>(surface->pixels);
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 128};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            std::memcpy(p + y * surface->pitch + x * 4, x == 2 && y == 1 ? blue : red, 4);
    std::vector<unsigned char> bytes(4096);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    IMG_SavePNG_RW(surface, out, 0);
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

TEST(SdlImageDecoderTest, DecodesPngRowsTopDownWithStraightAlpha) {
    SdlImageDecoder decoder;
    DecodedImage image;
    std::string error;
    std::vector<unsigned char> png = smallPng();
    ASSERT_TRUE(decoder.decode(png.data(), png.size(), image, error)) << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    ASSERT_EQ(image.rgba.size(), 3u * 2 * 4);
    EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(image.rgba.end() - 4, image.rgba.end()),
              (std::vector<uint8_t>{0, 0, 255, 128}))
        << "the last pixel is the bottom right one, its colour not darkened by its alpha";
}

TEST(SdlImageDecoderTest, RefusesWhatIsNoImage) {
    SdlImageDecoder decoder;
    DecodedImage image;
    std::string error;
    const unsigned char junk[] = "not an image at all";
    EXPECT_FALSE(decoder.decode(junk, sizeof(junk), image, error));
    EXPECT_FALSE(error.empty());
    std::vector<unsigned char> cut = smallPng();
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(decoder.decode(cut.data(), cut.size(), image, error)) << "a truncated file";
    EXPECT_FALSE(decoder.decode(nullptr, 0, image, error));
}

}  // namespace
