/*
 * Draws a profile picture from nothing but an id and a size, and packs it as a PNG in memory. The
 * id's hash picks the background, each pixel is tested against two circles, and the rows are
 * compressed with zlib and wrapped in chunks. The same input gives the same pixels.
 */
#include "server/ProfilePicture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace server {

namespace {

void putBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data, while the length written before them counts the
    // data alone.
    std::string body = std::string(type, 4) + data;
    out += body;
    putBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// FNV-1a, so each id keeps its colour across runs.
uint32_t hashOf(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

std::string ProfilePicture::png(const std::string& profileId, int width, int height) {
    // Clamping comes first because the sizes below depend on it: the largest picture takes 512 *
    // (1 + 3 * 512) = 786944 raw bytes.
    width = std::clamp(width, 1, MAX_SIDE);
    height = std::clamp(height, 1, MAX_SIDE);
    const uint32_t hash = hashOf(profileId);
    // Seven bits of the hash per channel give 64 to 191, always darker than the figure's 236.
    const unsigned char background[3] = {static_cast<unsigned char>(64 + (hash & 0x7f)),
                                         static_cast<unsigned char>(64 + ((hash >> 8) & 0x7f)),
                                         static_cast<unsigned char>(64 + ((hash >> 16) & 0x7f))};
    const unsigned char figure[3] = {236, 236, 236};

    // Rows of RGB pixels, each after its filter byte 0: a head and shoulders.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
    const double side = std::min(width, height);
    // At 100 by 100 the head is centred at height 38 with radius 20, and the shoulders at 95 with
    // radius 38, so they overlap slightly and the bottom edge cuts the lower circle.
    const double cx = width / 2.0, headY = height * 0.38, headR = side * 0.2;
    const double bodyY = height * 0.95, bodyR = side * 0.38;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const double px = x + 0.5 - cx;
            const double head = px * px + (y + 0.5 - headY) * (y + 0.5 - headY);
            const double body = px * px + (y + 0.5 - bodyY) * (y + 0.5 - bodyY);
            const unsigned char* colour =
                head <= headR * headR || body <= bodyR * bodyR ? figure : background;
            raw.insert(raw.end(), colour, colour + 3);
        }
    }
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), raw.size(), 6) != Z_OK)
        throw std::runtime_error("cannot pack the picture");
    // The buffer had the worst-case size; compress2 stored the real one in packedSize, and without
    // this cut the padding would end up in IDAT.
    packed.resize(packedSize);

    std::string header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header += static_cast<char>(8);  // bits per channel
    header += static_cast<char>(2);  // RGB
    header += std::string(3, '\0');  // deflate, adaptive filters, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

}  // namespace server
