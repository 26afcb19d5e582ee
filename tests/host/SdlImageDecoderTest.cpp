/*
 * Hands SdlImageDecoder pictures held in memory and checks the size, pixels or error text that
 * come back. The inputs are mostly encoded on the spot with SDL, by smallPng() for PNG and
 * encoded() for JPEG and BMP, so no sample files are needed. declaring() then overwrites the
 * dimensions in such a file's header, which lets a tiny file claim a huge picture.
 */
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
    // The stream writes into this fixed buffer, which is cut to the written length afterwards;
    // 4096 bytes is ample for six pixels.
    std::vector<unsigned char> bytes(4096);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 0 keeps the stream open so that SDL_RWtell can still report the encoded length.
    IMG_SavePNG_RW(surface, out, 0);
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

// A surface of the given size saved in one of SDL's formats.
std::vector<unsigned char> encoded(int w, int h, const char* format) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 200, 30, 255));
    // Room for the uncompressed pixels plus 4096 bytes of headers, since a BMP stores its pixels
    // raw: 4x4 gives 64 + 4096 bytes.
    std::vector<unsigned char> bytes(static_cast<size_t>(w) * h * 4 + 4096);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // Any name other than jpeg produces a BMP.
    if (std::string(format) == "jpeg")
        IMG_SaveJPG_RW(surface, out, 0, 90);
    else
        SDL_SaveBMP_RW(surface, out, 0);
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

// Writes a declared width and height over a PNG's IHDR or a JPEG's first start-of-frame.
std::vector<unsigned char> declaring(std::vector<unsigned char> bytes, unsigned w, unsigned h) {
    // Writes n bytes with the most significant first, as both formats store numbers: 16000 in four
    // bytes becomes 00 00 3e 80.
    auto put = [&](size_t at, unsigned value, int n) {
        for (int i = n - 1; i >= 0; --i, value >>= 8) bytes[at + static_cast<size_t>(i)] = value & 0xff;
    };
    // A PNG starts with 0x89. Its width follows the 8-byte signature, the 4-byte chunk length and
    // the 4-byte chunk type, hence offset 16, with the height at 20. The chunk's checksum is not
    // recalculated, so the "too large" cases also require the size to be judged before a checksum
    // mismatch is reported.
    if (bytes[0] == 0x89) {
        put(16, w, 4);
        put(20, h, 4);
        return bytes;
    }
    // Starts after the two-byte start-of-image marker and steps from segment to segment. The bound
    // keeps the last byte written, i + 8, inside the data.
    for (size_t i = 2; i + 9 < bytes.size();) {
        const unsigned char marker = bytes[i + 1];
        // 0xc0 is a baseline frame and 0xc2 a progressive one. Marker, length and precision take
        // five bytes, so the height is at i + 5 and the width at i + 7.
        if (marker == 0xc0 || marker == 0xc2) {
            put(i + 5, h, 2);
            put(i + 7, w, 2);
            break;
        }
        // The stored length includes its own two bytes but not the marker, so a length of 16 at i
        // = 2 leads to i = 20.
        i += 2 + ((static_cast<size_t>(bytes[i + 2]) << 8) | bytes[i + 3]);
    }
    return bytes;
}

TEST(SdlImageDecoderTest, DecodesJpeg) {
    SdlImageDecoder decoder;
    DecodedImage image;
    std::string error;
    // JPEG is lossy, so the test checks the dimensions and leaves the colours alone.
    std::vector<unsigned char> jpeg = encoded(16, 8, "jpeg");
    ASSERT_TRUE(decoder.decode(jpeg.data(), jpeg.size(), image, error)) << error;
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);
}

// Outside bytes: only PNG and JPEG are decoded, and a declared size beyond the limits is refused
// from the header, before any pixel is decoded or allocated.
TEST(SdlImageDecoderTest, RefusesOtherFormatsAndOversizedPictures) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* error;
    };
    // The 5000x1 case has few pixels in total, so its refusal shows that a single long side is
    // enough to be too large. A width of 0 counts as damage instead.
    const std::vector<Case> cases = {
        {"BMP", encoded(4, 4, "bmp"), "not a PNG or JPEG"},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}, "not a PNG or JPEG"},
        {"PNG of 16000x16000", declaring(smallPng(), 16000, 16000), "too large"},
        {"PNG of 5000x1", declaring(smallPng(), 5000, 1), "too large"},
        {"PNG of 0x2", declaring(smallPng(), 0, 2), "damaged"},
        {"JPEG of 20000x20000", declaring(encoded(16, 8, "jpeg"), 20000, 20000), "too large"},
        {"PNG signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "damaged"},
    };
    // One decoder serves all the cases, so a refusal must not affect the next one, while image and
    // error start fresh each time.
    SdlImageDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decoder.decode(c.bytes.data(), c.bytes.size(), image, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(image.rgba.empty());
    }
}

TEST(SdlImageDecoderTest, DecodesPngRowsTopDownWithStraightAlpha) {
    SdlImageDecoder decoder;
    DecodedImage image;
    std::string error;
    std::vector<unsigned char> png = smallPng();
    ASSERT_TRUE(decoder.decode(png.data(), png.size(), image, error)) << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    // Three columns, two rows and four channels make exactly 24 bytes, so the rows carry no
    // padding.
    ASSERT_EQ(image.rgba.size(), 3u * 2 * 4);
    EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    // With colour multiplied by alpha, this blue would be about 128 instead of 255.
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
    // Half of the file still begins with a valid PNG signature, so the refusal has to come from
    // the missing data rather than from the format check.
    std::vector<unsigned char> cut = smallPng();
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(decoder.decode(cut.data(), cut.size(), image, error)) << "a truncated file";
    // Empty input with a null pointer must be refused like any other bad data.
    EXPECT_FALSE(decoder.decode(nullptr, 0, image, error));
}

}  // namespace
