/*
 * Reads the format and pixel size from the start of a PNG or JPEG file, and keeps the decoder that
 * all threads share. readHeader recognises the format by its leading bytes, lets the matching
 * helper find the size and then applies the limits.
 */
#include "engine/scene/ImageDecoder.h"

#include <atomic>
#include <climits>
#include <cstring>

namespace engine {

namespace {
std::atomic<ImageDecoder*> currentDecoder{nullptr};

constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

unsigned readBigEndian(const unsigned char* p, int bytes) {
    unsigned value = 0;
    // The first byte is the most significant: 0x01 0x00 gives 256. More than four bytes would push
    // the first ones out of a 32-bit value.
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

// The first chunk of a PNG file is IHDR: width and height, four bytes each.
bool readPngSize(const unsigned char* data, size_t size, ImageHeader& header) {
    // The 8-byte signature and the 4-byte chunk length put the chunk type at 12, the width at 16
    // and the height at 20, so 24 bytes must be present.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const unsigned width = readBigEndian(data + 16, 4), height = readBigEndian(data + 20, 4);
    if (width > INT_MAX || height > INT_MAX) return false;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return true;
}

// Walks the JPEG markers up to the first start-of-frame, which holds height and width.
bool readJpegSize(const unsigned char* data, size_t size, ImageHeader& header) {
    // Starts behind the two-byte start-of-image marker, which readHeader has already checked.
    size_t i = 2;
    while (i + 4 <= size) {
        if (data[i] != 0xff) return false;
        const unsigned char marker = data[i + 1];
        if (marker == 0xff) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length
            i += 2;
            continue;
        }
        const size_t length = readBigEndian(data + i + 2, 2);
        // The length counts its own two bytes, so a smaller value cannot be right.
        if (length < 2) return false;
        // These three codes lie in the start-of-frame range but carry other segments, such as
        // Huffman tables for 0xc4.
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                                  marker != 0xcc;
        if (startOfFrame) {
            // Marker, length and one precision byte come before the height at 5 and the width at
            // 7, which ends at 9.
            if (i + 9 > size) return false;
            header.height = static_cast<int>(readBigEndian(data + i + 5, 2));
            header.width = static_cast<int>(readBigEndian(data + i + 7, 2));
            return true;
        }
        // Adds the marker's two bytes to the length: from 2, a segment of length 16 leads to 20.
        i += 2 + length;
    }
    return false;
}
}  // namespace

bool ImageDecoder::readHeader(const unsigned char* data, size_t size, ImageHeader& header, std::string& error) {
    if (!data || size == 0) {
        error = "no image data";
        return false;
    }
    bool known = false;
    if (size >= sizeof PNG_SIGNATURE && std::memcmp(data, PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0) {
        header.format = ImageHeader::Format::PNG;
        known = readPngSize(data, size, header);
    } else if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        header.format = ImageHeader::Format::JPEG;
        known = readJpegSize(data, size, header);
    } else {
        error = "not a PNG or JPEG picture";
        return false;
    }
    if (!known || header.width <= 0 || header.height <= 0) {
        error = "damaged picture header";
        return false;
    }
    if (header.width > MAX_SIDE || header.height > MAX_SIDE ||
        static_cast<long long>(header.width) * header.height > MAX_PIXELS) {
        error = "picture of " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                " pixels is too large";
        return false;
    }
    return true;
}

ImageDecoder::~ImageDecoder() = default;

ImageDecoder* ImageDecoder::getCurrent() {
    return currentDecoder.load();
}

void ImageDecoder::setCurrent(ImageDecoder* decoder) {
    // The former decoder is not deleted, and a thread that fetched it earlier may still be using
    // it, so its owner must keep it until such calls end.
    currentDecoder.store(decoder);
}

}  // namespace engine
